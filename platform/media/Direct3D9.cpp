/*
 * Answers the Direct3D probe without any drawing behind it: creating the root object and then a
 * device succeeds when a host backend is installed and the arguments are acceptable. Both objects
 * do nothing beyond counting references and answering these calls.
 */
#include "platform/media/Direct3D9.h"

#include "platform/win/HostBackend.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

namespace {

class CDirect3DDevice9 final : public IDirect3DDevice9 {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // The object offers nothing but IUnknown, so that identifier is also passed as its own
    // interface.
    return kestu::ComQueryOne(static_cast<IUnknown*>(this), IID_IUnknown, riid, ppv);
  }
  KESTU_COM_COUNTING();

 private:
  ~CDirect3DDevice9() = default;
};

class CDirect3D9 final : public IDirect3D9 {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return kestu::ComQueryOne(static_cast<IUnknown*>(this), IID_IUnknown, riid, ppv);
  }
  KESTU_COM_COUNTING();

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    mode->Width = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
    mode->Height = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    // A fixed rate; width and height are the values that come from the screen.
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return S_OK;
  }

  HRESULT CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* parameters,
                       IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL || !parameters) return D3DERR_INVALIDCALL;
    // The device window takes precedence, and the focus window stands in when none is given.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    // Full-screen devices are refused along with missing or destroyed windows.
    if (!window || !IsWindow(window) || !parameters->Windowed) return D3DERR_INVALIDCALL;
    if (!kestu::CurrentHostBackend()) return D3DERR_NOTAVAILABLE;
    *device = new CDirect3DDevice9();
    return S_OK;
  }

 private:
  ~CDirect3D9() = default;
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || !kestu::CurrentHostBackend()) return nullptr;
  return new CDirect3D9();
}
