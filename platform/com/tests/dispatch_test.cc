// Objects, table-driven dispatch and connection points, through the test
// library's Widget (created in process) and small local classes.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/com/activation.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_sink.h"
#include "platform/com/object.h"
#include "platform/com/tests/test_widget.h"
#include "platform/com/apartment.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// Three small interfaces for the local classes below. Their IIDs differ only in the first field,
// which is enough to keep them distinct.
struct IFirst : IUnknown {
  static constexpr IID kIid = {0x11111111, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int First() = 0;
};
// Extends IFirst and names it as Base. Inner lists only ISecond, yet a query for IFirst has to
// succeed on it as well.
struct ISecond : IFirst {
  static constexpr IID kIid = {0x22222222, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  using Base = IFirst;
  virtual int Second() = 0;
};
struct IOther : IUnknown {
  static constexpr IID kIid = {0x33333333, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int Other() = 0;
};

// Count of live Inner and Outer objects, raised in their constructors and lowered in their
// destructors. The aggregation test expects it to return to 0, so an Inner leaked by an earlier
// test in the same process would fail that test too.
int g_alive = 0;

class Inner : public mfd::com::Object<Inner, ISecond> {
 public:
  Inner() { ++g_alive; }
  ~Inner() override { --g_alive; }
  int First() override { return 1; }
  int Second() override { return 2; }
};

// Aggregates an Inner: Outer implements IOther itself and exposes the inner object's interfaces as
// if they were its own.
class Outer : public mfd::com::Object<Outer, IOther> {
 public:
  Outer() { ++g_alive; }
  ~Outer() override { --g_alive; }
  // Passes its own unknown as the controlling one, so the inner object's interfaces answer with
  // Outer's identity. Under aggregation the first interface asked for must be IUnknown.
  HRESULT FinalConstruct() { return Inner::Create(GetUnknown(), IID_IUnknown, inner_.PutVoid()); }
  int Other() override { return 3; }

 protected:
  // Answers for interfaces that Outer doesn't list, such as ISecond. It has to ask through the
  // inner object's own IUnknown: a delegating pointer would send the query back to Outer without
  // end.
  HRESULT QueryExtra(REFIID iid, void** out) override { return inner_->QueryInterface(iid, out); }

 private:
  // The inner object's non-delegating IUnknown. It keeps Inner alive for as long as Outer lives.
  ComPtr<IUnknown> inner_;
};

TEST(Object, QueryInterfaceFollowsTheInterfaceChain) {
  ComPtr<ISecond> second;
  ASSERT_EQ(Inner::Create(nullptr, ISecond::kIid, second.PutVoid()), S_OK);
  ComPtr<IFirst> first;
  EXPECT_EQ(second.As(&first), S_OK);
  // COM identity: a query for IUnknown must give the same pointer whichever interface of the
  // object it starts from.
  ComPtr<IUnknown> a, b;
  second->QueryInterface(IID_IUnknown, a.PutVoid());
  first->QueryInterface(IID_IUnknown, b.PutVoid());
  EXPECT_EQ(a.Get(), b.Get());  // one identity
  // Starts out non-null, so the null check below proves that a failed query clears its out
  // pointer.
  void* poison = &a;
  EXPECT_EQ(second->QueryInterface(IOther::kIid, &poison), E_NOINTERFACE);
  EXPECT_EQ(poison, nullptr);
}

TEST(Object, AggregationDelegatesToTheOuterObject) {
  {
    ComPtr<IOther> outer;
    ASSERT_EQ(Outer::Create(nullptr, IOther::kIid, outer.PutVoid()), S_OK);
    // One Outer plus the Inner that its FinalConstruct made.
    EXPECT_EQ(g_alive, 2);
    ComPtr<ISecond> second;
    ASSERT_EQ(outer.As(&second), S_OK);
    EXPECT_EQ(second->Second(), 2);
    ComPtr<IOther> back;  // the inner object's QueryInterface reaches the outer one
    ASSERT_EQ(second.As(&back), S_OK);
    EXPECT_EQ(back.Get(), outer.Get());
    void* out = nullptr;
    // Creating an aggregated object with any IID but IUnknown is refused. The count of 0 after
    // this scope also shows that the refused attempt leaves no object behind.
    EXPECT_EQ(Inner::Create(outer.Get(), ISecond::kIid, &out), E_INVALIDARG);
  }
  EXPECT_EQ(g_alive, 0);
}

TEST(Object, FactoryRefusesAggregationUnlessAllowed) {
  // Declared before the factory that holds its address, so it is destroyed after it.
  mfd::com::ModuleLock module;
  ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Inner>::Make(&module);
  void* out = &module;
  // A non-null outer is all this needs, as the factory is expected to refuse before it calls
  // through the pointer.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(&module), IID_IUnknown, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  factory->LockServer(TRUE);
  EXPECT_EQ(module.GetLockCount(), 1);
  factory->LockServer(FALSE);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST(EnumVariant, NextPastTheEndAndClone) {
  ComPtr<IEnumVARIANT> items = mfd::com::EnumVariant::Make({Variant(LONG{1}), Variant("two")});
  VARIANT got[3];
  ULONG fetched = 99;
  // Three are asked for and two exist: S_FALSE with fetched at 2. Only got[0] and got[1] are
  // filled, so got[2] must be neither read nor cleared.
  EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(got[0].lVal, 1);
  EXPECT_EQ(mfd::com::BstrToUtf8(got[1].bstrVal), "two");
  // The caller owns the items handed out. They are cleared here because got[0] is filled again
  // below.
  VariantClear(&got[0]);
  VariantClear(&got[1]);
  items->Reset();
  // Leaves the position at "two". The clone must take over that position, hence the BSTR as its
  // first item.
  items->Skip(1);
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(items->Clone(clone.Put()), S_OK);
  // The fetched count may be null when a single item is asked for.
  EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(got[0].vt, VT_BSTR);
  VariantClear(&got[0]);
}

// Fixture: the test library registered and COM initialised.
class InprocWidget : public testing::Test {
 protected:
  void SetUp() override {
    mfd::win32::Library library("com_test_inproc");
    ASSERT_TRUE(library) << mfd::win32::LastLoadError();
    auto reg = library.Get<DllRegisterServerFunction>("DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, &widget_), S_OK);
  }
  // The widget is released before COM is shut down; left to the fixture's destructor, it would go
  // only afterwards.
  void TearDown() override {
    widget_.Reset();
    CoUninitialize();
  }
  ComPtr<ITestWidget> widget_;
};

TEST_F(InprocWidget, InvokeConvertsArgumentsAndOutParameters) {
  // BSTR in, BSTR out by reference.
  BSTR echoed = nullptr;
  VARIANT out_arg;
  VariantInit(&out_arg);
  // The VARIANT carries the address of echoed, and the method writes its string there. The string
  // then belongs to the caller, who frees it with SysFreeString.
  out_arg.vt = VT_BYREF | VT_BSTR;
  out_arg.pbstrVal = &echoed;
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 2, DISPATCH_METHOD, {Variant("hi"), out_arg}),
            S_OK);
  EXPECT_EQ(mfd::com::BstrToUtf8(echoed), "echo:hi");
  SysFreeString(echoed);

  // A number given as text is converted; the result parameter becomes the result.
  Variant result;
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 1, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  // Matches this process's id because the widget runs in process.
  EXPECT_EQ(result.lVal, static_cast<LONG>(::getpid()));
  // Member 7 takes the text "12" and gives back the number 12 when read.
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 7, DISPATCH_PROPERTYPUT, {Variant("12")}), S_OK);
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 7, DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result.lVal, 12);

  // VARIANT* reaches the method as the caller's VARIANT.
  Variant value(LONG{21});
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &value;
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 5, DISPATCH_METHOD, {ref}), S_OK);
  EXPECT_EQ(value.lVal, 42);

  // An in-out number given as a VARIANT by reference starts from its value.
  Variant number(LONG{21});
  // Only the pointer changes; ref keeps its VT_BYREF | VT_VARIANT type from above.
  ref.pvarVal = &number;
  ASSERT_EQ(mfd::com::InvokeHelper(widget_.Get(), 8, DISPATCH_METHOD, {ref}), S_OK);
  EXPECT_EQ(number.vt, VT_I4);
  EXPECT_EQ(number.lVal, 42);
}

TEST_F(InprocWidget, InvokeReportsErrorsAsDispatchDoes) {
  EXCEPINFO excep{};
  // A failure returned by the method itself comes back as DISP_E_EXCEPTION, with the method's own
  // code, here E_FAIL, in scode. The wrong argument count, type and member below have codes of
  // their own.
  EXPECT_EQ(mfd::com::InvokeHelper(widget_.Get(), 4, DISPATCH_METHOD, {Variant(LONG{E_FAIL})},
                                   nullptr, &excep),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_FAIL);
  EXPECT_EQ(mfd::com::InvokeHelper(widget_.Get(), 3, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
  // Unlike "12" above, "soon" can't be converted to a number.
  EXPECT_EQ(mfd::com::InvokeHelper(widget_.Get(), 3, DISPATCH_METHOD, {Variant("soon")}),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(mfd::com::InvokeHelper(widget_.Get(), 99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);

  OLECHAR name[] = u"ECHO";
  OLECHAR param[] = u"Text";
  // The first name is the member and those after it are its parameters, whose ids are their
  // positions.
  LPOLESTR names[] = {name, param};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(widget_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 0);
  OLECHAR missing[] = u"Nope";
  LPOLESTR unknown[] = {missing};
  EXPECT_EQ(widget_->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
  // Held 2 from the lookup above, so the failed lookup must have overwritten it.
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);

  ComPtr<ITypeInfo> info;
  ASSERT_EQ(widget_->GetTypeInfo(0, 0, info.Put()), S_OK);
  UINT count = 0;
  info->GetFuncCount(&count);
  EXPECT_EQ(count, 10u);
}

TEST_F(InprocWidget, EventReachesItsSinkUntilUnadvised) {
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(widget_.As(&container), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID_TestWidgetEvents, point.Put()), S_OK);
  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(container->FindConnectionPoint(ITestWidget::kIid, none.Put()), CONNECT_E_NOCONNECTION);

  // Records OnEvent(code, text) calls.
  std::vector<std::string> calls;
  auto sink = mfd::com::DispatchSink::Make(DIID_TestWidgetEvents);
  // Arguments arrive in reverse order: rgvarg[1] is the code and rgvarg[0] the text. The handler
  // holds calls by reference, so calls must outlive its use.
  sink->On(1, [&](DISPPARAMS& params) {
    if (params.cArgs != 2) return DISP_E_BADPARAMCOUNT;
    calls.push_back(std::to_string(params.rgvarg[1].lVal) + ":" +
                    mfd::com::BstrToUtf8(params.rgvarg[0].bstrVal));
    return S_OK;
  });
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
  mfd::com::Bstr text("ready");
  ASSERT_EQ(widget_->Raise(5, text.Get()), S_OK);
  ASSERT_EQ(calls, std::vector<std::string>{"5:ready"});

  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // A cookie is good for one Unadvise.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  widget_->Raise(6, text.Get());
  EXPECT_EQ(calls.size(), 1u);

  // Connected through SinkConnection: advised until it goes.
  {
    mfd::com::SinkConnection connection;
    ASSERT_EQ(connection.Connect(widget_.Get(), DIID_TestWidgetEvents, sink.Get()), S_OK);
    widget_->Raise(7, text.Get());
    // The failed attempt also gives up the link made above.
    EXPECT_EQ(connection.Connect(widget_.Get(), ITestWidget::kIid, sink.Get()),
              CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(connection.connected());  // a failed Connect leaves it empty
    // Connected again so that the end of the scope has a live link to drop; event 8 must then go
    // unrecorded.
    ASSERT_EQ(connection.Connect(widget_.Get(), DIID_TestWidgetEvents, sink.Get()), S_OK);
  }
  widget_->Raise(8, text.Get());
  EXPECT_EQ(calls, (std::vector<std::string>{"5:ready", "7:ready"}));

  // A handler's exception reaches the source as a failure, a DISPID
  // without a handler as DISP_E_MEMBERNOTFOUND.
  sink->On(2, [](DISPPARAMS&) -> HRESULT { throw std::runtime_error("handler failed"); });
  DISPPARAMS no_args{};
  EXPECT_EQ(sink->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &no_args, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
  EXPECT_EQ(sink->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &no_args, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);

  // A sink without the event interface is refused.
  ComPtr<ISecond> plain;
  // Inner offers IFirst and ISecond but not the event interface.
  ASSERT_EQ(Inner::Create(nullptr, ISecond::kIid, plain.PutVoid()), S_OK);
  EXPECT_EQ(point->Advise(plain.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
}

}  // namespace

namespace {

TEST(Apartment, WaitRunsQueuedCallsUntilAHandleIsSignalled) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // Manual reset: it stays signalled after the wait until ResetEvent, which the timeout check
  // below relies on.
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(done, nullptr);
  // Taken on this thread, since Current() on the other thread would not name this apartment.
  mfd::com::Apartment* apartment = mfd::com::Apartment::Current();
  const auto owner = std::this_thread::get_id();
  bool ran_here = false;
  std::thread other([&] {
    apartment->Post([&] {
      ran_here = std::this_thread::get_id() == owner;
      // Set last, so ran_here is already written when the wait ends.
      SetEvent(done);
    });
  });
  DWORD index = 99;
  EXPECT_EQ(CoWaitForMultipleHandles(0, 5000, 1, &done, &index), S_OK);  // deadline 5 s
  other.join();
  EXPECT_EQ(index, 0u);
  EXPECT_TRUE(ran_here);
  ResetEvent(done);
  // Nothing is queued and nobody signals the event, so the wait runs out after 30 ms.
  EXPECT_EQ(CoWaitForMultipleHandles(0, 30, 1, &done, &index), RPC_S_CALLPENDING);
  CloseHandle(done);
  CoUninitialize();
}

// A poster kept by another thread outlives the apartment: while the owner
// ends it, posts go on; every call accepted is run or destroyed unrun, and
// once ended the poster answers false. The owner's end must not race the
// posters' wake-ups (the descriptor they write is closed then).
TEST(Apartment, PosterOutlivesItsApartment) {
  using mfd::com::Apartment;
  // Repeated because the overlap of posting and shutdown differs from run to run.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::promise<Apartment::PostFunction> made;
    std::atomic<int> posted{0};
    std::thread owner([&] {
      ASSERT_EQ(CoInitialize(nullptr), S_OK);
      made.set_value(Apartment::Current()->Poster());
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // Ends after 50 accepted posts, while up to 4000 may be attempted, so shutdown tends to fall
      // among them. The deadline keeps the loop from running forever if too few are accepted.
      while (posted < 50 && std::chrono::steady_clock::now() < deadline) {
        Apartment::Current()->ProcessPendingCalls();
      }
      CoUninitialize();
    });
    // Blocks until the owner has set up its apartment and handed over the poster.
    Apartment::PostFunction post = made.get_future().get();
    auto marker = std::make_shared<int>(0);  // one reference per call alive
    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t) {
      posters.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
          // A refusal means the apartment has ended, so further posts would be pointless.
          if (!post([marker] {})) break;
          ++posted;
        }
      });
    }
    for (std::thread& poster : posters) poster.join();
    owner.join();
    EXPECT_FALSE(post([] {}));
    // Only the local marker is left: each accepted call has given up its copy, whether it ran or
    // not.
    EXPECT_EQ(marker.use_count(), 1);
  }
}

}  // namespace
