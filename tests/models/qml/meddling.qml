import QtQml 2.15

// Changes the rows from the handler of rowsAboutToBeInserted, through Python.
Connections {
    target: subject
    function onRowsAboutToBeInserted(parent, first, last) { meddler.meddle() }
}
