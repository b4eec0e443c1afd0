// The management-interface control (mgtctl) as an ActiveX control in a
// container of ours (platform/ui control hosting), created by class id: its
// interface map, in-place activation, drawing, persistence, quick
// activation, connection points, its invisibility at run time in a hosting
// dialog, and the resources the module carries.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/elements/mgtctl_idl.h"
#include "platform/com/activation.h"
#include "platform/com/class_info.h"
#include "platform/com/connection_point.h"
#include "platform/com/control_kit.h"
#include "platform/com/dispatch_sink.h"
#include "platform/com/memory_storage.h"
#include "platform/registry/registry.h"
#include "platform/ui/control_host.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_output.h"
#include "platform/ui/windowed_control.h"
#include "platform/win32/module.h"
#include "platform/win32/version.h"
#include "tests/support/server_registration.h"
#include "tests/support/wait.h"

namespace {

using mfd::com::ComPtr;
using mfd::test::WaitUntil;
using namespace std::chrono_literals;

// Expected both from GetMiscStatus and in the block that QuickActivate fills in, so the two
// answers have to agree.
constexpr DWORD kMgtMiscStatus = 132497;
constexpr UINT kMgtId = 15008;
constexpr UINT kDialogId = 141;

// Records IPropertyNotifySink calls.
class PropertySink : public mfd::com::Object<PropertySink, IPropertyNotifySink> {
 public:
  // Both methods simply accept the call: the tests need a sink that can be advised and unadvised.
  // For OnRequestEdit, S_OK allows the change and S_FALSE would refuse it.
  HRESULT OnChanged(DISPID) override { return S_OK; }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

// Gives each test an initialized COM apartment, registered servers and the module loaded by name.
// The tests create their controls by class id through COM, while CanUnloadNow asks the module
// itself.
class MgtOleControl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    // Holding the module here keeps its exports callable after the last control is gone, which is
    // when the hosting test wants DllCanUnloadNow to turn to S_OK.
    mgtctl_ = mfd::win32::Library("mgtctl");
    ASSERT_TRUE(mgtctl_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the module reference goes before COM is shut down.
    mgtctl_.reset();
    CoUninitialize();
  }

  static ComPtr<IUnknown> CreateMgt() {
    ComPtr<IUnknown> unknown;
    // A fatal assertion needs a void function, so a failure here is only recorded and the test
    // goes on; callers have to check the pointer before using it.
    EXPECT_EQ(CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               unknown.PutVoid()),
              S_OK);
    return unknown;
  }

  HRESULT CanUnloadNow() const {
    // A missing export gives E_FAIL, which equals neither S_OK nor S_FALSE, so a test that
    // compares with either of them fails instead of passing by accident.
    auto can_unload = mgtctl_.Get<HRESULT (*)()>("DllCanUnloadNow");
    return can_unload != nullptr ? can_unload() : E_FAIL;
  }

  mfd::win32::Library mgtctl_;
};

TEST_F(MgtOleControl, AnswersItsInterfaceMapInOrderWithOneIdentity) {
  ComPtr<IUnknown> unknown = CreateMgt();
  ASSERT_TRUE(unknown);
  struct Entry {
    const IID* iid;
    const char* name;
  };
  // The comparisons after the loop pick answers by position in this table. A row inserted in the
  // middle shifts the indices and they must be changed with it; a row added at the end does not.
  const Entry map[] = {
      {&IID_Imgt, "Imgt"},
      {&IID_IDispatch, "IDispatch"},
      {&IID_IViewObjectEx, "IViewObjectEx"},
      {&IID_IViewObject2, "IViewObject2"},
      {&IID_IViewObject, "IViewObject"},
      {&IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless"},
      {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
      {&IID_IOleWindow, "IOleWindow"},
      {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
      {&IID_IOleControl, "IOleControl"},
      {&IID_IOleObject, "IOleObject"},
      {&IID_IPersistStreamInit, "IPersistStreamInit"},
      {&IID_IPersist, "IPersist"},
      {&IID_IConnectionPointContainer, "IConnectionPointContainer"},
      {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
      {&IID_IQuickActivate, "IQuickActivate"},
      {&IID_IPersistStorage, "IPersistStorage"},
      {&IID_IDataObject, "IDataObject"},
      {&IID_IProvideClassInfo, "IProvideClassInfo"},
      {&IID_IProvideClassInfo2, "IProvideClassInfo2"},
  };
  std::vector<void*> answers;
  for (const Entry& entry : map) {
    SCOPED_TRACE(entry.name);
    void* answer = nullptr;
    ASSERT_EQ(unknown->QueryInterface(*entry.iid, &answer), S_OK);
    // Kept for its address alone: the reference is released at the end of the round, and the
    // stored pointers are later compared but not called through.
    answers.push_back(answer);
    // The cast from void is valid for every row, because each COM interface begins with the
    // methods of IUnknown.
    auto* as_unknown = static_cast<IUnknown*>(answer);
    ComPtr<IUnknown> identity;
    EXPECT_EQ(as_unknown->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
    // COM's identity rule: whichever interface is asked for IUnknown, the same pointer has to come
    // back. Containers compare these pointers to tell whether two interfaces belong to one object.
    EXPECT_EQ(identity.Get(), unknown.Get());
    as_unknown->Release();
  }
  // A base interface is answered by the first entry that derives from it.
  EXPECT_EQ(answers[1], answers[0]);  // IDispatch: the dual Imgt
  EXPECT_EQ(answers[4], answers[2]);  // IViewObject: IViewObjectEx
  EXPECT_EQ(answers[7], answers[5]);  // IOleWindow: IOleInPlaceObjectWindowless
  EXPECT_EQ(answers[12], answers[11]);  // IPersist: IPersistStreamInit
  // In this pair the table lists the base before the derived interface, so the derived one has the
  // higher index, unlike in the pairs above.
  EXPECT_EQ(answers[18], answers[19]);  // IProvideClassInfo: IProvideClassInfo2
  // Starts non-null so that the null check below proves that the failing QueryInterface cleared
  // it, as COM requires.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(unknown->QueryInterface(IID_IOleInPlaceSite, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  ComPtr<IConnectionPointContainer> points;
  ASSERT_EQ(unknown.As(&points), S_OK);
  // These are the two outgoing interfaces whose sinks the QuickActivate test connects.
  for (const IID* iid : {&DIID__ImgtEvents, &IID_IPropertyNotifySink}) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(*iid, point.Put()), S_OK);
  }

  ComPtr<IProvideClassInfo2> info;
  ASSERT_EQ(unknown.As(&info), S_OK);
  GUID source{};
  // A container that does not know the control's event interface learns from this answer which one
  // to connect its sink to.
  EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_EQ(source, DIID__ImgtEvents);
  ComPtr<IOleObject> ole;
  ASSERT_EQ(unknown.As(&ole), S_OK);
  DWORD misc = 0;
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
  EXPECT_EQ(misc, kMgtMiscStatus);
  CLSID clsid{};
  EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_mgt);
}

// Hosted on a window of this thread: the host gives it its client site
// first and leaves it inactive (invisible at run time); a container that
// activates it in place gets the control's own window, which goes again on
// deactivation.
TEST_F(MgtOleControl, InPlaceActivationMakesItsWindowAndDeactivationRemovesIt) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "Frame", "Host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200},
                              nullptr, 0));
  CControlWrapper host;
  // WS_VISIBLE is passed, and still the slot has to stay hidden; the next check therefore cannot
  // pass merely because nobody asked for visibility.
  ASSERT_TRUE(host.CreateControl(CLSID_mgt, "", WS_VISIBLE, RECT{10, 10, 110, 60}, &parent,
                                 kMgtId));
  EXPECT_FALSE(host.IsWindowVisible());
  ComPtr<IOleObject> ole;
  ASSERT_EQ(ComPtr<IUnknown>(host.GetControlUnknown()).As(&ole), S_OK);
  ComPtr<IOleInPlaceObject> in_place;
  ASSERT_EQ(ole.As(&in_place), S_OK);
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(in_place->GetWindow(&window), E_FAIL);  // not active
  ComPtr<IOleClientSite> site;
  ASSERT_EQ(ole->GetClientSite(site.Put()), S_OK);
  ASSERT_TRUE(site);

  ASSERT_EQ(ole->SetClientSite(site.Get()), S_OK);
  // The rectangle is relative to the window handed to DoVerb, which is the host's slot. The
  // control's window must become a child of that slot and measure 100 by 50, the same as the
  // slot's own 110 - 10 by 60 - 10.
  RECT position{0, 0, 100, 50};
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, host.m_hWnd, &position),
            S_OK);
  ASSERT_EQ(in_place->GetWindow(&window), S_OK);
  CWnd* own = CWnd::FromHandle(window);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetStyle(), mfd::ui::kControlWindowStyle);  // WS_CHILD|VISIBLE|CLIPCHILDREN|CLIPSIBLINGS
  EXPECT_EQ(own->GetExStyle(), 0u);
  EXPECT_EQ(own->GetParent(), &host);
  RECT client;
  own->GetClientRect(&client);
  EXPECT_EQ(client.right - client.left, 100);
  EXPECT_EQ(client.bottom - client.top, 50);
  // Activating again keeps the one window.
  EXPECT_EQ(ole->DoVerb(OLEIVERB_SHOW, nullptr, site.Get(), 0, host.m_hWnd, &position), S_OK);
  HWND again = nullptr;
  EXPECT_EQ(in_place->GetWindow(&again), S_OK);
  EXPECT_EQ(again, window);

  EXPECT_EQ(in_place->InPlaceDeactivate(), S_OK);
  // Deactivation has to destroy the window, not just hide it, so the old handle is no longer a
  // window at all.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(in_place->GetWindow(&again), E_FAIL);
  EXPECT_EQ(in_place->InPlaceDeactivate(), S_OK);  // nothing left to do
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, site.Get(), 0, host.m_hWnd, &position),
            E_NOTIMPL);  // no property pages
  parent.DestroyWindow();
}

// The pixels of the rectangle `bounds` drawn by IViewObject::Draw onto a
// white memory surface with the DC's black pen and white brush.
struct Drawn {
  ::Bitmap pixels;
  RECT text;  // bounding box of the dark pixels inside the frame
};

// Draws into a bitmap selected into a memory DC, reads the pixels back and scans the inside of the
// frame for anything not white. Failures are recorded without stopping, so the caller checks the
// size of the result before indexing it.
Drawn DrawOnMemorySurface(IViewObject* view, const RECTL& bounds, int width, int height) {
  Drawn drawn;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                       nullptr, 0),
            S_OK);
  // Takes the bitmap out of the DC before its pixels are read and before it is deleted; GDI does
  // not delete a bitmap that is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  // A failed read leaves no pixels, and the extra condition in the outer loop then keeps the scan
  // from indexing into an empty array.
  drawn.pixels = mfd::ui::ReadBitmapPixels(bitmap).value_or(::Bitmap{});
  DeleteObject(bitmap);
  // Begins as an inverted box, so that the first dark pixel sets all four sides. If there is none,
  // left stays at width and right at -1, for instance 240 and -1, and the test's left < right
  // check fails.
  drawn.text = RECT{width, height, -1, -1};
  // The scan stays one pixel inside the bounds, because the frame itself is dark. With top 10 and
  // bottom 90 it covers rows 11 to 88; the frame's lines are rows 10 and 89.
  for (int y = bounds.top + 1; y < bounds.bottom - 1 && !drawn.pixels.pixels.empty(); ++y) {
    for (int x = bounds.left + 1; x < bounds.right - 1; ++x) {
      if (drawn.pixels.pixels[y * width + x] == 0xFFFFFF) continue;
      drawn.text.left = std::min<LONG>(drawn.text.left, x);
      drawn.text.top = std::min<LONG>(drawn.text.top, y);
      // One past the pixel, which makes right and bottom exclusive: a single dark pixel at x = 50
      // gives left 50, right 51 and a width of 1.
      drawn.text.right = std::max<LONG>(drawn.text.right, x + 1);
      drawn.text.bottom = std::max<LONG>(drawn.text.bottom, y + 1);
    }
  }
  return drawn;
}

TEST_F(MgtOleControl, DrawFramesTheBoundsAndCentresItsNameOnTheBaseline) {
  ComPtr<IUnknown> unknown = CreateMgt();
  ComPtr<IViewObject> view;
  ASSERT_EQ(unknown.As(&view), S_OK);
  constexpr int kWidth = 240;
  constexpr int kHeight = 100;
  // Smaller than the surface on every side, by 20 columns left and right and 10 rows above and
  // below, so that drawing outside the bounds shows. The centre is x = (20 + 220) / 2 = 120 and y
  // = (10 + 90) / 2 = 50.
  const RECTL bounds{20, 10, 220, 90};
  const Drawn drawn = DrawOnMemorySurface(view.Get(), bounds, kWidth, kHeight);
  // Fatal, because the lookup below computes y * kWidth + x and would pick wrong pixels from an
  // image of another width.
  ASSERT_EQ(drawn.pixels.width, kWidth);
  const auto at = [&](int x, int y) { return drawn.pixels.pixels[y * kWidth + x]; };
  // The frame: right and bottom exclusive, as Rectangle draws.
  for (auto [x, y] : {std::pair{20, 10}, {219, 10}, {20, 89}, {219, 89}, {120, 10}, {20, 50}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(at(x, y), 0x000000u);
  }
  EXPECT_EQ(at(19, 10), 0xFFFFFFu);   // outside
  EXPECT_EQ(at(220, 50), 0xFFFFFFu);
  EXPECT_EQ(at(22, 12), 0xFFFFFFu);   // the brush's inside
  // The text: centred across on x = 120; on its baseline at y = 50, so its
  // capitals stand above the line and only descenders ("g") reach below.
  ASSERT_LT(drawn.text.left, drawn.text.right) << "no text drawn";
  // The box encloses the inked pixels, not the width the text is laid out with, so its middle may
  // lie slightly off the centre; two pixels are allowed.
  EXPECT_NEAR((drawn.text.left + drawn.text.right) / 2.0, 120.0, 2.0);
  EXPECT_GT(drawn.text.right - drawn.text.left, 40);  // "ATL 3.0 : mgt", not a dot
  EXPECT_LT(drawn.text.top, 50);
  EXPECT_GT(drawn.text.bottom, 50);
  // Tells the baseline from the middle: text centred vertically on y = 50 would reach about as far
  // below the line as above it.
  EXPECT_GT(50 - drawn.text.top, drawn.text.bottom - 50);

  // Only the content aspect, and only with bounds.
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(view->Draw(4, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
            DV_E_DVASPECT);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr,
                       nullptr, 0),
            E_INVALIDARG);
  DeleteDC(dc);
}

TEST_F(MgtOleControl, PersistsItsExtentThroughStreamsAndStorages) {
  ComPtr<IUnknown> first = CreateMgt();
  ComPtr<IOleObject> ole;
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(first.As(&ole), S_OK);
  ASSERT_EQ(first.As(&persist), S_OK);
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_mgt);
  EXPECT_EQ(persist->InitNew(), S_OK);
  // Clean is S_FALSE, which is itself a success code, so the exact value is compared; SUCCEEDED
  // would accept clean and dirty alike.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  SIZEL extent{1234, 567};
  ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ULARGE_INTEGER size_max;
  EXPECT_EQ(persist->GetSizeMax(&size_max), S_OK);

  ComPtr<IStream> stream = mfd::com::MemoryStream::Make();
  // TRUE asks the control to clear its dirty flag once saved, which the next check relies on.
  ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  ULARGE_INTEGER end;
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end), S_OK);
  // GetSizeMax may in general be an upper bound, but this control has to report exactly what it
  // saves.
  EXPECT_EQ(end.QuadPart, size_max.QuadPart);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  std::uint8_t bytes[12] = {};
  ULONG read = 0;
  ASSERT_EQ(stream->Read(bytes, sizeof bytes, &read), S_OK);
  // The extent follows the first four bytes as two little-endian 32-bit numbers: D2 04 is 0x04D2 =
  // 1234 and 37 02 is 0x0237 = 567. Changing the extent set above means changing these bytes too.
  const std::uint8_t expected[12] = {0x00, 0x03, 0, 0, 0xD2, 0x04, 0, 0, 0x37, 0x02, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

  // A separate control, so that the extent it reports after loading can only have come from the
  // stream.
  ComPtr<IUnknown> second = CreateMgt();
  ComPtr<IPersistStreamInit> loader;
  ComPtr<IViewObject2> view;
  ASSERT_EQ(second.As(&loader), S_OK);
  ASSERT_EQ(second.As(&view), S_OK);
  // The read above moved the position past the first twelve bytes, and Load starts from wherever
  // the stream stands.
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(loader->Load(stream.Get()), S_OK);
  SIZEL loaded{};
  EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &loaded), S_OK);
  EXPECT_EQ(loaded.cx, 1234);
  EXPECT_EQ(loaded.cy, 567);

  // A stream cut short loads nothing and changes nothing.
  ComPtr<IStream> short_stream = mfd::com::MemoryStream::Make();
  // Six bytes end in the middle of the width, which occupies bytes 4 to 7, so the load has to fail
  // after a valid beginning.
  short_stream->Write(bytes, 6, nullptr);
  short_stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  ComPtr<IPersistStreamInit> fresh;
  ASSERT_EQ(CreateMgt().As(&fresh), S_OK);
  EXPECT_EQ(fresh->Load(short_stream.Get()), E_FAIL);
  ComPtr<IOleObject> fresh_ole;
  ASSERT_EQ(fresh.As(&fresh_ole), S_OK);
  EXPECT_EQ(fresh_ole->GetExtent(DVASPECT_CONTENT, &loaded), S_OK);
  // Extents count hundredths of a millimetre, 2540 to the inch, so this is 5080. The variable
  // still held 1234 from the previous load, which shows that the answer is the new control's own.
  EXPECT_EQ(loaded.cx, 2 * 2540);  // two inches, as made

  // The same through a storage: the extent goes to its "Contents" stream.
  ComPtr<IPersistStorage> storage_persist;
  ASSERT_EQ(first.As(&storage_persist), S_OK);
  ComPtr<IStorage> storage = mfd::com::MemoryStorage::Make();
  ComPtr<IPersistStorage> storage_loader;
  ASSERT_EQ(fresh.As(&storage_loader), S_OK);
  // The storage is still empty here. The same control loads it successfully after the save below,
  // so a failed load must leave the control usable.
  EXPECT_EQ(storage_loader->Load(storage.Get()), STG_E_FILENOTFOUND);
  ASSERT_EQ(storage_persist->Save(storage.Get(), TRUE), S_OK);
  ASSERT_EQ(storage_loader->Load(storage.Get()), S_OK);
  EXPECT_EQ(fresh_ole->GetExtent(DVASPECT_CONTENT, &loaded), S_OK);
  EXPECT_EQ(loaded.cx, 1234);
  EXPECT_EQ(loaded.cy, 567);
}

// QuickActivate sets the site and connects the container's event and
// property sinks in one call; the events then reach the event sink, and
// the property sink can be unadvised by its cookie.
TEST_F(MgtOleControl, QuickActivateConnectsTheEventAndPropertySinks) {
  ComPtr<IUnknown> unknown = CreateMgt();
  ComPtr<IQuickActivate> quick;
  ASSERT_EQ(unknown.As(&quick), S_OK);
  int notified = 0;
  ComPtr<mfd::com::DispatchSink> events = mfd::com::DispatchSink::Make(DIID__ImgtEvents);
  // The handler counts into a local variable by reference, so the sink must not fire after this
  // test function has ended.
  events->On(mi_dispid::kOnNotify, [&](DISPPARAMS&) {
    ++notified;
    return S_OK;
  });
  ComPtr<PropertySink> properties(new PropertySink());
  QACONTAINER container;
  container.pUnkEventSink = static_cast<IDispatch*>(events.Get());
  container.pPropertyNotifySink = properties.Get();
  QACONTROL control;
  // The refused call comes first, so the successful one after it also shows that a missing
  // container leaves the control ready for use.
  EXPECT_EQ(quick->QuickActivate(nullptr, &control), E_POINTER);
  ASSERT_EQ(quick->QuickActivate(&container, &control), S_OK);
  EXPECT_EQ(control.dwMiscStatus, kMgtMiscStatus);
  EXPECT_EQ(control.dwViewStatus, VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE);
  // Zero stands for no connection, so a non-zero cookie shows that the sink was really advised.
  EXPECT_NE(control.dwEventCookie, 0u);
  EXPECT_NE(control.dwPropNotifyCookie, 0u);

  // A settings element read asynchronously notifies on this thread.
  ComPtr<Imgt> mgt;
  ASSERT_EQ(unknown.As(&mgt), S_OK);
  EXPECT_EQ(mgt->getElementAsync(0x18079, 0), S_OK);
  // No message is pumped between the call and this check, so the event has to arrive before
  // getElementAsync returns.
  EXPECT_EQ(notified, 1);

  ComPtr<IConnectionPointContainer> points;
  ASSERT_EQ(unknown.As(&points), S_OK);
  ComPtr<IConnectionPoint> property_point;
  ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, property_point.Put()), S_OK);
  EXPECT_EQ(property_point->Unadvise(control.dwPropNotifyCookie), S_OK);
  // A cookie is good for one Unadvise; using it again must be reported, not silently accepted.
  EXPECT_EQ(property_point->Unadvise(control.dwPropNotifyCookie), CONNECT_E_NOCONNECTION);
  DWORD cookie = 0;
  // The same sink can be connected again by the ordinary route after the connection made by
  // QuickActivate was removed.
  EXPECT_EQ(property_point->Advise(properties.Get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(property_point->Unadvise(cookie), S_OK);

  SIZEL content{100, 200};
  EXPECT_EQ(quick->SetContentExtent(&content), S_OK);
  SIZEL back{};
  EXPECT_EQ(quick->GetContentExtent(&back), S_OK);
  EXPECT_EQ(back.cy, 200);
  ComPtr<IConnectionPoint> event_point;
  ASSERT_EQ(points->FindConnectionPoint(DIID__ImgtEvents, event_point.Put()), S_OK);
  // A cookie belongs to the connection point that issued it, so the event cookie is handed back
  // here and not to the property point.
  EXPECT_EQ(event_point->Unadvise(control.dwEventCookie), S_OK);
}

// A dialog hosting the control as its template says (visible slot): the
// control gets its site but stays invisible and inactive, and the module
// cannot unload while the dialog holds it.
TEST_F(MgtOleControl, HostingDialogKeepsItInvisibleAndTheModuleLoaded) {
  DialogTemplateBuilder builder(kDialogId, "Discovery", 200, 100);
  builder.Add(kMgtId, "ActiveX", "", 10, 10, 60, 25, WS_VISIBLE | WS_CHILD,
              "{08495DB3-2375-436b-9800-D25B7D046587}")
      .Add(IDOK, "Button", "OK", 140, 80, 50, 14, WS_VISIBLE | WS_CHILD);
  CDialog dialog(builder.get());
  ASSERT_TRUE(dialog.CreateIndirect(builder.get()));
  CControlWrapper slot;
  // Attaches the wrapper to the window that the dialog made from its template, which gives access
  // to the hosted control without creating a second one.
  ASSERT_TRUE(slot.SubclassDlgItem(kMgtId, &dialog));
  EXPECT_FALSE(slot.IsWindowVisible());
  ComPtr<IOleObject> ole;
  ASSERT_EQ(ComPtr<IUnknown>(slot.GetControlUnknown()).As(&ole), S_OK);
  ComPtr<IOleClientSite> site;
  ASSERT_EQ(ole->GetClientSite(site.Put()), S_OK);
  EXPECT_TRUE(site);
  ComPtr<IOleWindow> window;
  ASSERT_EQ(ole.As(&window), S_OK);
  HWND own = nullptr;
  EXPECT_EQ(window->GetWindow(&own), E_FAIL);  // never activated in place
  // The test drops its own references first. Otherwise they alone could account for the S_FALSE
  // below, and they would still hold the control after the dialog is destroyed.
  site.Reset();
  window.Reset();
  ole.Reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE);

  dialog.DestroyWindow();
  // Polled for up to five seconds, so the last release need not be complete at the moment
  // DestroyWindow returns.
  EXPECT_TRUE(WaitUntil([&] { return CanUnloadNow() == S_OK; }, 5s));
}

TEST_F(MgtOleControl, VersionResourceAndToolboxBitmapReadBack) {
  // Starts non-zero so that the zero found afterwards must have been written by the call.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSize("mgtctl", &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  // Eight bytes longer than needed and filled with 0xAB. The pattern shows whether a refused call
  // wrote anything and whether a successful one ran past the size it was given.
  std::vector<BYTE> block(size + 8, 0xAB);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfo("mgtctl", 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(block[0], 0xAB);  // untouched
  ASSERT_TRUE(GetFileVersionInfo("mgtctl", 0, size, block.data()));
  EXPECT_EQ(block[size], 0xAB);  // nothing past the size

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // Copied out of the byte buffer, so the fields are read without assuming that the returned
  // pointer is suitably aligned.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020003u);  // 2.3
  // Each half packs two 16-bit numbers, the more significant one first: 0x0035 is 53 and 0x0003 is
  // 3.
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00350003u);  // 53.3
  EXPECT_EQ(fixed.dwFileType, VFT_DLL);

  struct Case {
    const char* path;
    bool found;
    const char* text;
  };
  // The first path spells its block 040904B0 and the second 040904b0. Both must be found, so the
  // lookup has to ignore case.
  const Case cases[] = {
      {"\\StringFileInfo\\040904B0\\OLESelfRegister", true, ""},
      {"\\StringFileInfo\\040904b0\\FileVersion", true, "2, 3, 53, 3"},
      {"\\StringFileInfo\\040904B0\\Comments", false, nullptr},   // no such entry
      {"\\StringFileInfo\\041104B0\\FileVersion", false, nullptr},  // another language
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    value = nullptr;
    // A marker that a failed lookup must leave alone; a successful one replaces it with the real
    // length.
    length = 99;
    EXPECT_EQ(VerQueryValue(block.data(), c.path, &value, &length) != FALSE, c.found);
    if (!c.found) {
      EXPECT_EQ(length, 99u);
      continue;
    }
    EXPECT_STREQ(static_cast<const char*>(value), c.text);
    // The length includes the terminating null: "2, 3, 53, 3" has 11 characters and must be
    // reported as 12.
    EXPECT_EQ(length, std::strlen(c.text) + 1);
  }
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  // 1200 is 0x04B0, so together with 0x0409 this pair spells the block name 040904B0 used in the
  // paths above.
  EXPECT_EQ(translation[1], 1200);
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSize("snmpelem", nullptr), 0u);  // no version table
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

  // The toolbox bitmap its registration names: "<module path>, 101".
  mfd::registry::Key key = mfd::registry::Key::Open(
      HKEY_CLASSES_ROOT, "CLSID\\{08495DB3-2375-436B-9800-D25B7D046587}\\ToolboxBitmap32");
  ASSERT_TRUE(key);
  const std::string named = key.GetString("").value_or("");
  // Searched from the end, because the path may itself contain a comma and a space; only the last
  // one separates the resource number.
  const std::size_t comma = named.rfind(", ");
  ASSERT_NE(comma, std::string::npos) << named;
  EXPECT_EQ(named.substr(comma + 2), "101");
  // Loaded from the registered path and not through the fixture's own reference, so a registration
  // that names the wrong file fails here.
  mfd::win32::Library module(named.substr(0, comma));
  ASSERT_TRUE(module) << named;
  HBITMAP bitmap = LoadBitmap(module.get(), 101);
  ASSERT_NE(bitmap, nullptr);
  std::optional<::Bitmap> pixels = mfd::ui::ReadBitmapPixels(bitmap);
  // Freed before the assertion, which would otherwise leave the function with the bitmap still
  // allocated.
  DeleteObject(bitmap);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 16);
  EXPECT_EQ(pixels->height, 16);
  // Every pixel a colour of the 16-colour palette, and more than one.
  const std::set<std::uint32_t> palette = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // The set reduces the 256 pixels to their distinct colours; a size of one would mean a blank
  // bitmap.
  std::set<std::uint32_t> used(pixels->pixels.begin(), pixels->pixels.end());
  EXPECT_GT(used.size(), 1u);
  for (std::uint32_t colour : used) EXPECT_EQ(palette.count(colour), 1u) << std::hex << colour;
  char name[16] = {};
  // LoadString returns the characters copied without the terminating null, hence 2 for "mi".
  EXPECT_EQ(LoadString(module.get(), 100, name, sizeof name), 2);
  EXPECT_STREQ(name, "mi");
}

}  // namespace
