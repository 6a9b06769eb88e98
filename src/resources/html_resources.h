// The module's RT_HTML resources: the templates of the DTM information document and of the
// device type it describes, and the device's GSD text. Each is ANSI text with CR LF line ends.
#pragma once

#include <string_view>

#include "platform/com/wintypes.h"

namespace k7140 {

// The DTM information document; %s the DTM's display name, %s the device types.
inline constexpr UINT kInformationTemplateId = 2010;
// One fdt:DtmDeviceType; %s the GSD text (escaped for an attribute), %s the icon path.
inline constexpr UINT kDeviceTypeTemplateId = 209;
// The GSD text of the K71.40 (PROFIBUS GSD revision 3).
inline constexpr UINT kGsdTextId = 208;

// The bytes of the resource; empty when the module has no such resource.
std::string_view FindHtmlResource(UINT id);

}  // namespace k7140
