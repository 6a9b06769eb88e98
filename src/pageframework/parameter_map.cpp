#include "pageframework/parameter_map.h"

#include <cstring>
#include <new>

#include "platform/automation/string_resources.h"

namespace k7140 {

ParameterMapRow::ParameterMapRow() { VariantInit(&enumerationTexts); }

ParameterMapRow::ParameterMapRow(LONG parameterId, const char* label, UINT labelStringId, LONG controlId,
                                 const char* format, LONG stateFlags, DWORD colourWord, HWND controlWindow,
                                 HWND indicatorWindow, LONG indicatorFlag, LONG settableMask, ULONG cyclicPeriod,
                                 LONG unitLabelControlId, HINSTANCE resources)
    : parameterId(parameterId), label(label), labelStringId(labelStringId), controlId(controlId), format(format),
      stateFlags(stateFlags), indicatorFlag(indicatorFlag), controlWindow(controlWindow),
      indicatorWindow(indicatorWindow), colourWord(colourWord), settableMask(settableMask),
      cyclicPeriod(cyclicPeriod), unitLabelControlId(unitLabelControlId)
{
    VariantInit(&enumerationTexts);
    if (labelStringId == 0)
        return;
    char loaded[kRowLabelChars] = {};
    if (LoadStringA(resources, labelStringId, loaded, kRowLabelChars) > 0)
        TakeLabelCopy(loaded);
}

ParameterMapRow::ParameterMapRow(const ParameterMapRow& other) : ParameterMapRow() { CopyFrom(other); }

ParameterMapRow& ParameterMapRow::operator=(const ParameterMapRow& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

ParameterMapRow::~ParameterMapRow() { VariantClear(&enumerationTexts); }

void ParameterMapRow::CopyFrom(const ParameterMapRow& other)
{
    parameterId = other.parameterId;
    label = other.label;
    labelStringId = other.labelStringId;
    controlId = other.controlId;
    format = other.format;
    stateFlags = other.stateFlags;
    indicatorFlag = other.indicatorFlag;
    controlWindow = other.controlWindow;
    indicatorWindow = other.indicatorWindow;
    colourWord = other.colourWord;
    valueKind = other.valueKind;
    VariantClear(&enumerationTexts);
    const HRESULT copied = VariantCopy(&enumerationTexts, &other.enumerationTexts);
    if (FAILED(copied)) {
        // Still usable: the texts are fetched again from the DTM before they are used.
        VariantInit(&enumerationTexts);
        enumerationTexts.vt = VT_ERROR;
        enumerationTexts.scode = copied;
    }
    settableMask = other.settableMask;
    cyclicPeriod = other.cyclicPeriod;
    unitLabelControlId = other.unitLabelControlId;
    ownedLabel_.reset();
    if (other.OwnsLabel() && other.label[0] != '\0')
        TakeLabelCopy(other.label);
}

void ParameterMapRow::TakeLabelCopy(const char* text)
{
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (copy == nullptr)
        return;  // the constant label stays
    std::memcpy(copy.get(), text, length + 1);
    ownedLabel_ = std::move(copy);
    label = ownedLabel_.get();
}

LONG CountParameterMapRows(std::span<const ParameterMapRow> table)
{
    LONG count = 0;
    for (const ParameterMapRow& row : table) {
        if (row.IsTerminator())
            break;
        ++count;
    }
    return count;
}

HRESULT ParameterMapCopy::Make(std::span<const ParameterMapRow> table, ParameterMapCopy* copy)
{
    const auto count = static_cast<std::size_t>(CountParameterMapRows(table));
    std::vector<ParameterMapRow> rows;
    try {
        rows.resize(count + 1);  // terminator rows; the last one stays
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < count; ++i)
        rows[i] = table[i];
    copy->rows_ = std::move(rows);
    return S_OK;
}

LONG FindParameterMapRow(std::span<const ParameterMapRow> rows, LONG parameterId)
{
    if (parameterId == -1)
        return -1;
    for (std::size_t i = 0; i < rows.size() && !rows[i].IsTerminator(); ++i) {
        if (rows[i].parameterId == parameterId)
            return static_cast<LONG>(i);
    }
    return -1;
}

}  // namespace k7140
