import QtQuick 2.15
Text { width: 300; height: 60; property int done: 0; text: 'done: ' + done }
