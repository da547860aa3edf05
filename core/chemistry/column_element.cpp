#include "core/chemistry/column_element.h"

#include "core/chemistry/symbols.h"

namespace molvex {

ColumnElement columnElement(const ElementRow& row) {
    const FormulaSymbol symbol = formulaSymbol(row.name);
    ColumnElement column;
    if (symbol.kind != FormulaSymbol::Kind::custom) {
        column.symbol = symbol.element;
        column.massNumber = symbol.kind == FormulaSymbol::Kind::isotope ? symbol.massNumber : 0;
    }
    column.valence = row.valence;
    column.exactMassU = row.exactMassU;
    return column;
}

std::vector<ColumnElement> columnElements(const std::vector<ElementRow>& rows) {
    std::vector<ColumnElement> columns;
    columns.reserve(rows.size());
    for (const ElementRow& row : rows)
        columns.push_back(columnElement(row));
    return columns;
}

} // namespace molvex
