#include "dataset/relation_expression.h"

#include <string>

#include "interfaces/IDataSetUpdate.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr std::u16string_view kRelationStart = u"relation(";
constexpr std::u16string_view kUpdateStart = u"update(";
constexpr std::size_t kShortestExpression = 8;

// A code or argument: its leading decimal digits, 0 when there are none.
ULONG LeadingNumber(std::u16string_view text)
{
    ULONG number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + static_cast<ULONG>(c - u'0');
    }
    return number;
}

// The record's relation field as a text, when it is one.
bool RelationText(const DataSet& data, ULONG id, std::u16string* text)
{
    const DataSetRecord* record = LookupRecord(data, id);
    if (record == nullptr)
        return false;
    const VARIANT& relation = record->Relation();
    if (relation.vt != VT_BSTR || relation.bstrVal == nullptr)
        return false;
    text->assign(relation.bstrVal, SysStringLen(relation.bstrVal));
    return true;
}

// Codes 4 and 8: the argument goes to every user interface as it is.
HRESULT BroadcastPages(RelationContext& context, ULONG code, ULONG argument)
{
    auto services = QueryDtm<IUserInterfaceServices>(context.parameters.dtm);
    if (!services)
        return S_OK;
    const ScopedVariant codeValue(static_cast<LONG>(code));
    const ScopedVariant data(argument);
    return services->BroadcastNotification(codeValue.Get(), data.Get());
}

HRESULT RunPair(RelationContext& context, ULONG code, ULONG argument)
{
    switch (code) {
    case kRelationEnumeration: return RebuildEnumeration(context, argument);
    case kRelationWritability: return ApplyWritability(context, argument);
    case kRelationOptionalPages: return BroadcastPages(context, kNotifyOptionalPages, argument);
    case kRelationOptionalViewPages: return BroadcastPages(context, kNotifyOptionalViewPages, argument);
    case kRelationAvailability: return ApplyAvailability(context, argument);
    case kRelationDefault: return ApplyDefault(context, argument);
    case kRelationUnitConversion: return ApplyUnitConversion(context, argument);
    default: return S_OK;  // not an action of this DTM
    }
}

// A bulk update of the DTM's own, unless the online upload holds one.
class EvaluationBulkUpdate {
public:
    explicit EvaluationBulkUpdate(RelationContext& context)
    {
        if (!context.onlineUploadRunning)
            update_ = QueryDtm<IDataSetUpdate>(context.parameters.dtm);
        if (update_)
            update_->SetBulkUpdate(VARIANT_TRUE);
    }
    ~EvaluationBulkUpdate()
    {
        if (update_)
            update_->SetBulkUpdate(VARIANT_FALSE);  // the outermost end sends the save request
    }
    EvaluationBulkUpdate(const EvaluationBulkUpdate&) = delete;
    EvaluationBulkUpdate& operator=(const EvaluationBulkUpdate&) = delete;

private:
    ComPtr<IDataSetUpdate> update_;
};

}  // namespace

HRESULT EvaluateRelation(RelationContext& context, ULONG id, std::u16string_view text)
{
    const std::size_t open = text.find(kRelationStart);
    if (open == std::u16string_view::npos || text.size() < kShortestExpression)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    {
        EvaluationBulkUpdate bulk(context);
        std::size_t position = open + kRelationStart.size();
        while (position < text.size()) {
            const std::size_t comma = text.find(u',', position);
            if (comma == std::u16string_view::npos)
                break;  // a code without an argument ends the expression
            const ULONG code = LeadingNumber(text.substr(position, comma - position));
            std::size_t end = text.find(u',', comma + 1);
            if (end == std::u16string_view::npos)
                end = text.find(u')', comma + 1);
            if (end == std::u16string_view::npos)
                end = text.size();
            const ULONG argument = LeadingNumber(text.substr(comma + 1, end - comma - 1));
            const HRESULT hr = RunPair(context, code, argument);
            if (FAILED(hr))
                result = hr;  // a later failure replaces an earlier one; the pairs go on
            if (IsMemoryFailure(hr))
                break;  // but not past memory that ran out
            position = end + 1;
        }
        // The values that follow this unit have been converted: a later evaluation (Config,
        // an upload's) must not convert them again.
        SyncPreviousUnit(context.parameters, id);
    }
    return result;
}

HRESULT ApplyAllRelations(RelationContext& context)
{
    EvaluationBulkUpdate bulk(context);
    const DataSet& data = context.parameters.data;
    std::u16string text;
    for (LONG i = 0; i < data.Count(); ++i) {
        const ULONG id = static_cast<ULONG>(data.RecordAt(i).Id());
        // A relation's other failures are passed over; one that ran out of memory leaves the
        // data set part evaluated, and the caller takes it back.
        if (RelationText(data, id, &text) && text.find(kRelationStart) != std::u16string::npos)
            if (const HRESULT hr = EvaluateRelation(context, id, text); IsMemoryFailure(hr))
                return hr;
    }
    return S_OK;
}

HRESULT RunParameterExpressions(RelationContext& context, ULONG id, ULONG mask, bool relations)
{
    if (mask == 0)
        return S_FALSE;
    const DataSet& data = context.parameters.data;
    HRESULT result = S_OK;
    std::u16string text;
    if ((mask & kRunUpdateExpression) != 0) {
        if (LookupRecord(data, id) == nullptr)
            return E_INVALIDARG;
        if (RelationText(data, id, &text) && text.find(kUpdateStart) != std::u16string::npos) {
            auto access = QueryDtm<IParameterAccess2>(context.parameters.dtm);
            const ScopedBstr copy(text);
            const HRESULT hr = access ? access->ApplyUpdateExpression(id, copy.Get()) : E_POINTER;
            if (FAILED(hr))
                result = hr;
        }
    }
    if (relations && (mask & kRunRelationExpression) != 0) {
        if (LookupRecord(data, id) == nullptr)
            return E_INVALIDARG;
        if (RelationText(data, id, &text) && text.find(kRelationStart) != std::u16string::npos) {
            const HRESULT hr = EvaluateRelation(context, id, text);
            if (FAILED(hr))
                result = hr;
        }
    }
    return result;
}

}  // namespace k7140
