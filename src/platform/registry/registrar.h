// The registrar: runs a registry script to register or unregister a class.
//
// The script language is the class library's:
//
//   HKCR
//   {
//       NORVEL_K7140.DtmThread.1 = s 'DtmThread Class'
//       {
//           CLSID = s '{48853E41-25AE-4233-AA29-8B2AC198DEF9}'
//       }
//       NoRemove CLSID
//       {
//           ForceRemove {48853E41-25AE-4233-AA29-8B2AC198DEF9} = s 'DtmThread Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// A root (HKCR, HKLM, HKCU or their long names) holds keys; a key may carry a default
// value (= s 'text', = d 123) and a block of subkeys and named values (val name = ...).
// Tokens are separated by blanks; texts with blanks are quoted with ' (a quote inside is
// written twice). %NAME% is replaced by the text given for NAME (%% is one %), inside a
// token only, so a replacement never changes the script's structure.
//
// Registering creates every key and writes its values; a ForceRemove key is deleted with
// its subtree first. Unregistering deletes ForceRemove keys with their subtree, leaves
// NoRemove keys (but walks into them), and deletes any other key once it has no subkeys
// left. A Delete key is deleted when registering and left alone when unregistering.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

class CRegObject {
public:
    // Text put in for %key% in the scripts this object runs.
    HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
    HRESULT ClearReplacements();

    // DISP_E_EXCEPTION for a script that does not parse; E_OUTOFMEMORY where memory ran out;
    // the failing registry call's HRESULT_FROM_WIN32 otherwise. Unregistering goes on past keys
    // that are not there. A script that fails changes nothing.
    HRESULT StringRegister(LPCOLESTR script);
    HRESULT StringUnregister(LPCOLESTR script);

private:
    HRESULT Run(LPCOLESTR script, bool doRegister);

    std::vector<std::pair<std::u16string, std::u16string>> replacements_;
};
