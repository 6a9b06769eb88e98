#include "dtm/channel_part.h"

namespace k7140 {

HRESULT ChannelPart::GetChannels(IFdtChannelCollection**)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::NotifyChannels(ULONG, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT ChannelPart::GetChannelState(BSTR, LONG*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::GetChannelCount(LONG*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::CanReleaseChannels(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::InitializeChannelObjects(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::NotifyChannelsOnline()
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::ReleaseChannels(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::NotifyChannels(VARIANT, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT ChannelPart::GetChannelObject(VARIANT*, IUnknown**)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::InitNewChannels(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::LoadChannels(IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::SaveChannels(IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::GetChannelReferences(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::AddChannel(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::RemoveChannel(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::GetChannelState(BSTR, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::GetChannelCount(VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::GetChannelCollection(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::SetChannelCollection(BSTR)
{
    return E_NOTIMPL;
}

HRESULT ChannelPart::SetChannelFlag(VARIANT_BOOL)
{
    return E_NOTIMPL;
}

}  // namespace k7140
