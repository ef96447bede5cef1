import QtQml 2.15

// Logs the model signals of the context property "subject", and reads its cells as a view does.
QtObject {
    id: root
    property var log: []
    property Connections connections: Connections {
        target: subject
        function onRowsInserted(parent, first, last) { root.log.push(["inserted", first, last]) }
        function onRowsRemoved(parent, first, last) { root.log.push(["removed", first, last]) }
        function onRowsMoved(parent, first, last, destination, row) { root.log.push(["moved", first, last, row]) }
        function onDataChanged(topLeft, bottomRight, roles) {
            root.log.push(["changed", topLeft.row, topLeft.column, bottomRight.row, bottomRight.column, roles.slice()])
        }
        function onModelReset() { root.log.push(["reset"]) }
    }
    function take() { var taken = log; log = []; return taken }
    function read(row, column, role) { return subject.data(subject.index(row, column), role) }
    function write(row, role, value) { return subject.setData(subject.index(row, 0), value, role) }
    function header(section, orientation) { return subject.headerData(section, orientation) }
    function kind(row, column, role) { return typeof read(row, column, role) }
    function counts() { return [subject.rowCount(), subject.columnCount()] }
}
