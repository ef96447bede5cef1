import QtQuick 2.15
Row { Repeater { model: 6; Image { source: 'image://tiles/' + index } } }
