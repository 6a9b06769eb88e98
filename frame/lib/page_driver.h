// The frame's driver of one property page, doing what a view does with it: a page site that
// records what the page tells it, SetObjects, GetPageInfo, Activate inside a window of the
// frame, IXmlHandler::InitPage with a function call, Show and hide, Apply, ClosePage, and the
// release (with or without Deactivate first, as the views do without).
#pragma once

#include <string>
#include <vector>

#include "interfaces/IXmlHandler.h"
#include "platform/com/com_ptr.h"
#include "platform/ui/property_page_interfaces.h"

namespace frame {

// The site a view gives its pages: it records the status changes and the keys it is offered.
class RecordingPageSite;

class PageDriver {
public:
    PageDriver();
    ~PageDriver();
    PageDriver(const PageDriver&) = delete;
    PageDriver& operator=(const PageDriver&) = delete;

    // Creates the page by class id and gives it the site; the page's creation failure.
    HRESULT Create(REFCLSID clsid);
    // SetObjects with one object (the view's host object: the DTM).
    HRESULT SetObjects(IUnknown* object);
    // GetPageInfo; the texts are kept (title, doc string, help file) and freed by the driver.
    HRESULT GetPageInfo();
    // Activate as a child of parent at (0, 0) with the page's size.
    HRESULT Activate(HWND parent);
    HRESULT InitPage(const std::u16string& functionCall, IUnknown* dtm, VARIANT_BOOL* ok);
    HRESULT InitPage(BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* ok);
    HRESULT Show(bool shown);
    HRESULT Apply();
    HRESULT ClosePage(VARIANT_BOOL* ok);
    HRESULT Deactivate();
    // Releases the page as a view's detach does: SetObjects(0), SetPageSite(null), release.
    void Release();
    // The whole opening of a page as the views do it: create, site, objects, page
    // information, Activate in parent, InitPage, Show.
    HRESULT Open(REFCLSID clsid, HWND parent, IUnknown* dtm, const std::u16string& functionCall = {});

    IPropertyPage* Page() const { return page_.Get(); }
    template <class I>
    ComPtr<I> As() const
    {
        ComPtr<I> result;
        if (page_)
            page_.As(&result);
        return result;
    }
    // The page's dialog window (the first child window that the page made in its parent).
    HWND Window() const { return window_; }

    // What the site heard: "OnStatusChange 3", "TranslateAccelerator 256".
    const std::vector<std::string>& SiteCalls() const;
    // What the site answers to TranslateAccelerator.
    void SetSiteKeyAnswer(HRESULT answer);
    const std::u16string& Title() const { return title_; }
    const std::u16string& HelpFile() const { return helpFile_; }
    SIZE Size() const { return size_; }

private:
    ComPtr<IPropertyPage> page_;
    ComPtr<IPropertyPageSite> site_;
    RecordingPageSite* recorder_ = nullptr;
    HWND window_ = nullptr;
    std::u16string title_;
    std::u16string helpFile_;
    SIZE size_{};
};

// Whether the DTM takes a page's request to renew its cyclic reads (service command 3), which
// the output pages send when the target mode lets the user set the output.
bool DtmRenewsCyclicReads(IUnknown* dtm);

}  // namespace frame
