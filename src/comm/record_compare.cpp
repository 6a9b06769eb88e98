#include "comm/record_compare.h"

#include <vector>

#include "comm/address_expression.h"

namespace k7140 {

HRESULT ExpectedRecordBytes(std::u16string_view address, const BlockToSlotFn& blockToSlot,
                            const ElementValueFn& valueOf, std::u16string* hex)
{
    if (hex == nullptr)
        return E_POINTER;
    RecordAddress record;
    HRESULT hr = ParseRecordAddress(address, RecordDirection::Read, &record);
    if (FAILED(hr))
        return hr;
    // The record was read by its id already: the place only has to be a place.
    if (record.blockLocation) {
        BYTE slot = 0;
        BYTE index = 0;
        if (FAILED(hr = blockToSlot(record.blockClass, record.instance, record.index, &slot, &index)))
            return hr;
    }
    ElementListText list;
    if (FAILED(hr = ParseValueList(address, &list)))
        return hr;
    std::vector<RecordElement> elements;
    if (FAILED(hr = DecodeElementList(list, &elements)))
        return hr;
    return AssembleWriteRecord(elements, record.length, WriteRecordFit::Padded, valueOf, hex);
}

}  // namespace k7140
