/*
 * Embeds the WebBrowser control in a window. BrowserSite answers the control's container queries
 * with the parent window and one fixed rectangle; WebBrowserView makes the control, activates it
 * in place through that site and keeps its IWebBrowser2 for navigation. The site is reference
 * counted and begins with the one reference the view holds. Close stops and lets go of the
 * control, detaching the site; the destructor then drops the view's reference. A failed step while
 * embedding leaves browser_ null, so LoadUrl does nothing.
 */
#include "ui/win32/web_browser.h"

#include <string>

#include "encoding/codepage.h"

namespace appdu::win32 {

// The container side of the embedding: the client site, the in-place site
// and the frame, in one object. The control asks it where to draw and which
// window is its parent; menus, tool bars and accelerators of the control are
// not taken.
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  // The control is placed and clipped to `place` whenever it asks; nothing updates it afterwards.
  BrowserSite(HWND window, const RECT& place) : window_(window), place_(place) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown is answered through the client site, so every query for it returns the same
    // pointer, as COM identity needs.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
      *object = static_cast<IOleInPlaceFrame*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries its own reference, for the caller to release.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    // The destructor is private, so only the last Release frees the site.
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    // The frame pointer given out carries a reference; there is no separate document window, and
    // position and clip are both the whole place.
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr)
      return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    *position = place_;
    *clip = place_;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // The control stays where the window put it.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  // No border space is granted, so the control places no tool bars in the frame.
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

  // IOleInPlaceFrame
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE: the frame handles no keys for the control.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  ~BrowserSite() = default;

  // The view's reference, let go in its destructor.
  ULONG references_ = 1;
  HWND window_;
  RECT place_;
};

namespace {

// The text's UTF-16 form, from its code page 936 bytes.
std::wstring WideFromText(const Text& text) {
  // Byte pairs are read low byte first into one unit each; a zero unit or an odd trailing byte
  // ends the text.
  const ByteBuffer units = AnsiToUtf16(text);
  std::wstring wide;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    const auto unit = static_cast<wchar_t>(units[i] | (units[i + 1] << 8));
    if (unit == 0) break;
    wide.push_back(unit);
  }
  return wide;
}

}  // namespace

// The site exists before anything can fail, so the destructor always has it to release.
WebBrowserView::WebBrowserView(HWND parent, const RECT& place) : site_(new BrowserSite(parent, place)) {
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&object_)))) {
    object_ = nullptr;
    return;
  }
  RECT shown = place;
  IWebBrowser2* browser = nullptr;
  // The site is set before activation, which asks it for the window and place; any failing step
  // closes what was made.
  if (FAILED(object_->SetClientSite(site_)) ||
      FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, parent, &shown)) ||
      FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
    Close();
    return;
  }
  browser_ = browser;
  // A page's script errors and other prompts never open a dialog.
  browser_->put_Silent(VARIANT_TRUE);
  // The control is also sized through the browser interface to the same rectangle.
  browser_->put_Left(place.left);
  browser_->put_Top(place.top);
  browser_->put_Width(place.right - place.left);
  browser_->put_Height(place.bottom - place.top);
}

WebBrowserView::~WebBrowserView() {
  Close();
  site_->Release();
}

void WebBrowserView::Close() {
  if (browser_ != nullptr) {
    browser_->Stop();
    browser_->Release();
    browser_ = nullptr;
  }
  if (object_ != nullptr) {
    // Closing without saving, then clearing the client site, has the control give up its hold on
    // the site.
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_->Release();
    object_ = nullptr;
  }
}

void WebBrowserView::SetUserAgent(const Text& userAgent) {
  // A session option of the URL monikers, which make every request of the
  // control; the text is ASCII, given without a terminator.
  Text copy = userAgent;
  // The copy gives the call the writable buffer it takes.
  UrlMkSetSessionOption(URLMON_OPTION_USERAGENT, copy.data(), static_cast<DWORD>(copy.size()), 0);
}

void WebBrowserView::LoadUrl(const Text& url) {
  if (browser_ == nullptr) return;
  const std::wstring wide = WideFromText(url);
  BSTR address = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  // Allocation failed: nothing is navigated.
  if (address == nullptr) return;
  VARIANT none;
  // Each optional argument is an empty VARIANT, meaning none given.
  VariantInit(&none);
  browser_->Navigate(address, &none, &none, &none, &none);
  // A BSTR passed in stays the caller's under COM rules, so it is freed here.
  SysFreeString(address);
}

}  // namespace appdu::win32
