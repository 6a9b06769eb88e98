// The built module's DTM online at the frame's DP-V1 channel and the simulated K71.40, as the
// stand-in frame takes it there: configured, given its station address and the channel,
// connected, and checked as a K71.40. Helpers find a record's place in the device and the
// channel's requests for it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IServiceCommand.h"
#include "lib/configured_dtm.h"
#include "lib/device_layout.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "lib/record_address.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace k7140::test {

using Bytes = std::vector<BYTE>;

// Bytes as a VT_ARRAY|VT_UI1 value, the form of a record's value.
inline ScopedVariant ByteArray(const Bytes& bytes, LONG lowerBound = 0)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i) {
        LONG at = lowerBound + i;
        SafeArrayPutElement(array, &at, const_cast<BYTE*>(&bytes[static_cast<std::size_t>(i)]));
    }
    return ScopedVariant(array);
}

class OnlineModule : public ::testing::Test {
protected:
    // Configured with the role, the channel laid out before the DTM connects. The DTM is the
    // module's, created by its ProgID, unless the test makes its own object (to call what no
    // interface of the module hands out).
    void Start(const std::u16string& role = u"planningEngineer", const frame::TransmitterOptions& options = {},
               bool ownObject = false)
    {
        ASSERT_EQ(S_OK, session_.RegisterModule());
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.dialogButton = u"buttonNo";
        ComPtr<IUnknown> dtm;
        if (ownObject) {
            ComObject<Quortex_6620_Revision_2>* object = nullptr;
            ASSERT_EQ(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object), S_OK);
            dtm.Attach(static_cast<IDtm*>(object));
            self_ = object;
        }
        configured_ = std::make_unique<frame::ConfiguredDtm>(dtm, u"TT 4711", role, settings);
        ASSERT_EQ(S_OK, configured_->Configured());
        ASSERT_EQ(S_OK, session_.MakeChannel(options, configured_->Dtm()));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(configured_->Dtm(), frame::kTransmitterStationAddress));
        dtm_ = configured_->As<IDtm>();
        online_ = configured_->As<IDtmOnlineParameter>();
        access_ = configured_->As<IParameterAccess2>();
        attributes_ = configured_->As<IParameterAttributes>();
    }
    // Started and online, the device checked.
    void StartOnline(const std::u16string& role = u"planningEngineer", const frame::TransmitterOptions& options = {},
                     bool ownObject = false)
    {
        Start(role, options, ownObject);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return State() == 12; }));
        ASSERT_TRUE(Checked());
    }
    void TearDown() override
    {
        attributes_.Reset();
        access_.Reset();
        online_.Reset();
        dtm_.Reset();
        if (session_.Channel() != nullptr)
            session_.Channel()->CloseAll();
        configured_.reset();
        self_ = nullptr;
    }

    LONG State() const { return configured_->State(); }
    frame::Dpv1Channel& Channel() { return *session_.Channel(); }
    frame::SimulatedTransmitter& Device() { return *session_.Transmitter(); }
    const std::shared_ptr<frame::CallLog>& Log() const { return configured_->Log(); }
    frame::FrameSettings& Frame() { return configured_->Settings(); }

    bool Connect()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        return dtm_->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done) == S_OK &&
               done == VARIANT_TRUE;
    }
    // The device check has read its records, nothing is in flight, and its verdict is in: the
    // worker gives it after its last read, so a notice queued behind the check reaches the
    // frame only then.
    bool Checked()
    {
        return PumpUntil([&] { return !Requests(345).empty() && Channel().PendingInvokeIds() == 0; }) &&
               WorkerToldAll(u"checked");
    }
    // Everything the worker had to tell the frame until now has come (worker_notice.h).
    bool WorkerToldAll(const char16_t* notice = u"told")
    {
        return test::WorkerToldAll(configured_->Dtm(), *Log(), notice);
    }
    bool GoOffline()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        const std::size_t told = Log()->CallsOf("OnPreparedToReleaseCommunication").size();
        return dtm_->PrepareToReleaseCommunication(&done) == S_OK &&
               PumpUntil([&] { return Log()->CallsOf("OnPreparedToReleaseCommunication").size() > told; }) &&
               dtm_->ReleaseCommunication(&done) == S_OK && done == VARIANT_TRUE;
    }

    // Where a record parameter's record lives in the device, and its address.
    frame::RecordAddress Address(ULONG record)
    {
        ScopedVariant address;
        access_->GetParameterAddress(ScopedVariant(record).Get(), address.Receive());
        return frame::ReadRecordAddress(address.type() == VT_BSTR ? address.Get().bstrVal : u"").value_or(
            frame::RecordAddress{});
    }
    std::pair<BYTE, BYTE> Place(ULONG record)
    {
        const frame::RecordAddress address = Address(record);
        if (!address.blockAddressed)
            return {address.slot, address.index};
        for (const frame::BlockPlacement& block : frame::kK7140Blocks)
            if (block.blockClass == address.blockClass && block.instance == address.instance)
                return {block.slot, static_cast<BYTE>(block.firstIndex + address.index)};
        return {0, 0};
    }
    // The channel's read (or write) requests at a record's place, from request `from` on.
    std::vector<frame::ChannelRequest> Requests(ULONG record, std::size_t from = 0)
    {
        const auto [slot, index] = Place(record);
        const bool write = Address(record).write;
        std::vector<frame::ChannelRequest> found;
        const auto all = Channel().Requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].fields && all[i].fields->slot == slot && all[i].fields->index == index &&
                all[i].fields->element ==
                    (write ? frame::Dpv1Element::WriteRequest : frame::Dpv1Element::ReadRequest))
                found.push_back(all[i]);
        return found;
    }
    // The places read, from request `from` on, after the witness record's first read: a page
    // reading only the witness shows, by an empty answer, that nothing else reads any more.
    std::vector<std::pair<BYTE, BYTE>> ReadsAfterTheWitness(ULONG witnessRecord, std::size_t from)
    {
        const auto witness = Place(witnessRecord);
        const auto all = Channel().Requests();
        std::vector<std::pair<BYTE, BYTE>> others;
        bool witnessRead = false;
        for (std::size_t i = from; i < all.size(); ++i) {
            if (!all[i].fields || all[i].fields->element != frame::Dpv1Element::ReadRequest)
                continue;
            const auto place = std::make_pair(all[i].fields->slot, all[i].fields->index);
            if (place == witness)
                witnessRead = true;
            else if (witnessRead)
                others.push_back(place);
        }
        return others;
    }
    // A request of the device's PA directory (slot 1, indexes 0 and 1), which the DTM reads
    // once per connection.
    static bool IsDirectory(const frame::Dpv1Request& request) { return request.slot == 1 && request.index < 2; }
    std::size_t TransactionCount(frame::Dpv1Element element, std::size_t from = 0)
    {
        std::size_t count = 0;
        const auto all = Channel().Requests();
        for (std::size_t i = from; i < all.size(); ++i)
            count += all[i].fields && all[i].fields->element == element ? 1 : 0;
        return count;
    }

    ScopedVariant Value(ULONG id)
    {
        ScopedVariant value;
        access_->GetParameterValue(ScopedVariant(id).Get(), value.Receive());
        return value;
    }
    // The value as text (empty when it has none).
    std::u16string ValueText(ULONG id)
    {
        ScopedVariant value = Value(id);
        ScopedVariant text;
        if (FAILED(VariantChangeType(text.Receive(), value.ptr(), 0, VT_BSTR)) || text.Get().bstrVal == nullptr)
            return u"";
        return text.Get().bstrVal;
    }
    VARTYPE Type(ULONG id)
    {
        VARTYPE type = VT_EMPTY;
        access_->GetParameterInfo(ScopedVariant(id).Get(), nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
        return type;
    }
    ULONG StateFlags(ULONG id)
    {
        ScopedVariant flags;
        ScopedVariant word;
        attributes_->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(ULONG{0x4000}).Get(),
                                           flags.Receive());
        VariantChangeType(word.Receive(), flags.ptr(), 0, VT_UI4);
        return word.Get().ulVal;
    }
    // The bytes the data set holds for a record: each element's value in the device's form.
    Bytes DataSetBytes(ULONG record)
    {
        Bytes bytes;
        for (const frame::RecordElement& element : Address(record).elements) {
            const Bytes value = element.id == 0 ? Bytes(element.size, element.filler)
                                                : frame::ElementValueBytes(Value(element.id).Get(), Type(element.id),
                                                                           element.size);
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
        return bytes;
    }
    Bytes DeviceBytes(ULONG record)
    {
        const auto [slot, index] = Place(record);
        return Device().RecordBytes(slot, index).value_or(Bytes{});
    }

    // The frame's request and its outcome, then the finished event it reports.
    HRESULT Request(bool upload, const std::u16string& invokeId, VARIANT_BOOL* accepted)
    {
        ScopedBstr id(invokeId);
        ScopedBstr path(u"");
        return upload ? online_->UploadRequest(id.Get(), path.Get(), accepted)
                      : online_->DownloadRequest(id.Get(), path.Get(), accepted);
    }
    // The success the finished event of invokeId reported; none when none came.
    std::optional<LONG> Finished(bool upload, const std::u16string& invokeId)
    {
        const char* method = upload ? "OnUploadFinished" : "OnDownloadFinished";
        std::optional<LONG> success;
        PumpUntil(
            [&] {
                for (const frame::RecordedCall& call : Log()->CallsOf(method))
                    if (call.text == invokeId)
                        success = call.value;
                return success.has_value();
            },
            // Only a hang ends the wait: a whole transfer under the sanitizers, on a machine
            // running several times as many processes as it has cores, took over a minute.
            240000);
        return success;
    }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::unique_ptr<frame::ConfiguredDtm> configured_;
    ComPtr<IDtm> dtm_;
    ComPtr<IDtmOnlineParameter> online_;
    ComPtr<IParameterAccess2> access_;
    ComPtr<IParameterAttributes> attributes_;
    Quortex_6620_Revision_2* self_ = nullptr;  // the test's own object, when it made one
};

}  // namespace k7140::test
