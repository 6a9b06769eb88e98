// The module driven as the frame drives it, through its class factory, with the k-th allocation
// of a call failing for each k of a sample: every k gets a DTM made anew with memory enough.
// At each k no exception leaves the call; it answers a failure (S_FALSE for the persistence,
// FALSE for a VARIANT_BOOL result) or succeeds with exactly the result of a run without
// failure; the next call with memory enough gives that result; and once the DTM is released no
// more stays allocated than after a run without failure. The frame's own calls never fail.
//
// CI sweeps a spread sample of each call and the first allocations of each method the call is
// made of. K7140_OOM_SWEEP=full sweeps every k up to 200 and 500 points spread beyond (every k
// of the worker's share of an online upload), and prints each row's account. A DTM whose call failed is also let go at once, as a frame gives up on it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IDtmActiveXInformation.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_life.h"
#include "lib/dtm_online.h"
#include "lib/control_site.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "lib/frame_window.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "out_of_memory/dtm_sweep_frame.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/registry/registry_text.h"
#include "platform/system/system.h"
#include "support/frame_components.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
extern "C" HRESULT DllRegisterServer();

// The sanitizers' count of the bytes allocated and not yet freed; absent without them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace k7140::test {

bool ParametrizationViewLinked();  // dtm_sweep_view_class.cpp

namespace {

namespace fa = failing_allocation;

// Bytes the process holds allocated now, by whatever allocator runs it.
std::size_t HeapInUse()
{
    if (&__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

// What a run may leave beyond a clean one and still have freed all it made. The sanitizers count
// exactly: a few hundred bytes are the platform's per-thread and per-call bookkeeping. The C
// library's count keeps blocks its thread caches hold as in use, some kilobytes that differ from
// run to run. A DTM held by anything is a hundred kilobytes and more.
std::ptrdiff_t LeftBehindAllowance()
{
    return &__sanitizer_get_current_allocated_bytes != nullptr ? 2048 : 16384;
}

// Dispatches what is queued for the frame's thread, without waiting for more.
void DispatchQueued()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

std::u16string ReadStream(IStream* stream)
{
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory)))
        return u"<no stream>";
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    std::u16string text;
    for (ULONGLONG i = 0; i < stat.cbSize.QuadPart; ++i)
        text.push_back(static_cast<unsigned char>(bytes[i]));
    GlobalUnlock(memory);
    return text;
}

// The registry's cache holds the tree of the file it read last: read the program's own file
// again, so that a run leaves the cache as every other run does.
void ReloadRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &key) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// One DTM of the module and the frame's container that hosts it, released as the frame does:
// PrepareToRelease, then the last Release.
class World {
public:
    World()
    {
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.dialogButton = u"buttonNo";
        ComObject<QuietFrame>* container = nullptr;
        EXPECT_EQ(S_OK, ComObject<QuietFrame>::CreateInstance(&container, log_, std::move(settings)));
        frame_ = container;
        holder_.Attach(static_cast<IFdtContainer*>(container));
    }
    ~World() { Release(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Release()
    {
        ReleaseDtm();
        holder_.Reset();
        frame_ = nullptr;
        DispatchQueued();
    }
    void ReleaseDtm()
    {
        CloseView();
        if (dtm != nullptr) {
            ComPtr<IDtm> fdt;
            if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf())))) {
                VARIANT_BOOL ok = VARIANT_FALSE;
                fdt->PrepareToRelease(&ok);
            }
        }
        dtm.Reset();
        DispatchQueued();
    }

    template <class Interface>
    ComPtr<Interface> As() const
    {
        ComPtr<Interface> result;
        if (dtm != nullptr)
            dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        return result;
    }
    IFdtContainer* Container() const { return holder_.Get(); }
    const frame::CallLog& Log() const { return *log_; }
    LONG State() const
    {
        LONG state = -1;
        if (auto control = As<IStateControl>())
            control->GetState(&state);
        return state;
    }

    // The frame's window, which hosts the DTM's view in place (made with memory enough).
    frame::FrameWindow& Window()
    {
        if (window_ == nullptr) {
            const fa::NoFailures quiet;
            window_ = std::make_unique<frame::FrameWindow>();
        }
        return *window_;
    }
    // Lets the view go as the frame's close does: told to end its work, then taken out of
    // the frame's window and released. PrepareToRelease's answer; `keep` keeps a view that
    // answered FALSE, to be asked again.
    VARIANT_BOOL CloseView(bool keep = false)
    {
        VARIANT_BOOL released = VARIANT_FALSE;
        if (view != nullptr) {
            const HRESULT hr = view->PrepareToRelease(&released);
            if (keep && (hr != S_OK || released != VARIANT_TRUE))
                return VARIANT_FALSE;
            Window().Remove(view.Get());
        }
        view.Reset();
        return released;
    }

    ComPtr<IUnknown> dtm;
    ComPtr<IDtmActiveXControl> view;
    // What a step leaves for the next or for the result.
    ComPtr<IStream> stream;
    std::u16string document;

private:
    std::shared_ptr<frame::CallLog> log_ = std::make_shared<frame::CallLog>();
    frame::FrameContainer* frame_ = nullptr;
    ComPtr<IFdtContainer> holder_;
    std::unique_ptr<frame::FrameWindow> window_;
};

// What one step of a call answered: success, or a failure in the form its method allows.
enum class Answer { Succeeded, Failed };

// An answer outside the forms a method may give fails the test; it counts as a failure.
// What the frame makes for a call (its arguments), made with no allocation failing.
template <class Make>
auto Quietly(Make make)
{
    const fa::NoFailures quiet;
    return make();
}

Answer OfFdtCall(HRESULT hr, VARIANT_BOOL result)
{
    if (hr == S_OK && result == VARIANT_TRUE)
        return Answer::Succeeded;
    EXPECT_TRUE(FAILED(hr) || result == VARIANT_FALSE) << std::hex << hr;
    return Answer::Failed;
}
Answer OfHresult(HRESULT hr)
{
    if (hr == S_OK)
        return Answer::Succeeded;
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    return Answer::Failed;
}
// The OLE persistence answers S_FALSE for any failure.
Answer OfPersistence(HRESULT hr)
{
    if (hr == S_OK)
        return Answer::Succeeded;
    EXPECT_EQ(S_FALSE, hr) << std::hex << hr;
    return Answer::Failed;
}

const char16_t kSystemTag[] = u"TT 101";

Answer CreateStep(World& world)
{
    ComPtr<IClassFactory> factory;
    HRESULT hr = DllGetClassObject(CLSID_Quortex_6620_Revision_2, IID_PPV_ARGS(factory.GetAddressOf()));
    if (FAILED(hr))
        return OfHresult(hr);
    return OfHresult(factory->CreateInstance(nullptr, IID_PPV_ARGS(world.dtm.GetAddressOf())));
}

Answer PersistInitNewStep(World& world)
{
    return OfPersistence(world.As<IPersistStreamInit>()->InitNew());
}

Answer EnvironmentStep(World& world)
{
    const ScopedBstr tag = Quietly([] { return ScopedBstr(kSystemTag); });
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = world.As<IDtm>()->Environment(tag.Get(), world.Container(), &ok);
    return OfFdtCall(hr, ok);
}

Answer InitNewStep(World& world)
{
    const ScopedBstr deviceType = Quietly([] { return ScopedBstr(frame::kK7140DeviceType); });
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = world.As<IDtm>()->InitNew(deviceType.Get(), &ok);
    return OfFdtCall(hr, ok);
}

Answer ConfigStep(World& world)
{
    const ScopedBstr user = Quietly([] { return ScopedBstr(frame::UserInformationDocument(u"planningEngineer")); });
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = world.As<IDtm>()->Config(user.Get(), &ok);
    return OfFdtCall(hr, ok);
}

Answer GetParametersStep(World& world)
{
    ScopedBstr document;
    const HRESULT hr = world.As<IDtmParameter>()->GetParameters(nullptr, document.Receive());
    if (hr != S_OK) {
        EXPECT_EQ(nullptr, document.Get()) << "a failure hands out a document";
        return OfHresult(hr);
    }
    const fa::NoFailures quiet;
    world.document = std::u16string(document.View());
    return Answer::Succeeded;
}

// The document with the device's tag changed, which SetParameters stores.
std::u16string WithTagChanged(std::u16string document)
{
    const std::u16string from = u"fdt:tag=\"Norvel K71.40 DTM\"";
    const std::size_t at = document.find(from);
    EXPECT_NE(std::u16string::npos, at) << "the document names no tag";
    if (at != std::u16string::npos)
        document.replace(at, from.size(), u"fdt:tag=\"TT 202\"");
    return document;
}

Answer SetParametersStep(World& world)
{
    const ScopedBstr document = Quietly([&] { return ScopedBstr(WithTagChanged(world.document)); });
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = world.As<IDtmParameter>()->SetParameters(nullptr, document.Get(), &ok);
    return OfFdtCall(hr, ok);
}

Answer SaveStep(World& world)
{
    world.stream.Reset();
    {
        const fa::NoFailures quiet;  // the frame's stream
        EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, world.stream.GetAddressOf()));
    }
    return OfPersistence(world.As<IPersistStreamInit>()->Save(world.stream.Get(), TRUE));
}

Answer LoadStep(World& world)
{
    {
        const fa::NoFailures quiet;
        EXPECT_EQ(S_OK, world.stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
    }
    return OfPersistence(world.As<IPersistStreamInit>()->Load(world.stream.Get()));
}

Answer RegisterStep(World&)
{
    return OfHresult(DllRegisterServer());
}

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

// The Parametrization view, opened (offline) as the frame opens a function's user interface:
// the ProgID the DTM names for the function, its class created, shown in place in the frame's
// window and started. A view that could not start is let go as the frame lets it go; one that
// started leaves its drawn window in the world's document.
Answer OpenViewStep(World& world)
{
    constexpr LONG kParameterize = 149;
    const ScopedBstr call = Quietly([] { return ScopedBstr(frame::UserInterfaceHost::FunctionCall(kParameterize)); });
    const ScopedBstr invokeId = Quietly([] { return ScopedBstr(u"{6D2A4C1E-0B7F-4E58-9A31-2F5C8D7E6B40}"); });
    ScopedBstr progId;
    HRESULT hr = world.As<IDtmActiveXInformation>()->GetActiveXProgId(call.Get(), progId.Receive());
    if (hr != S_OK)
        return OfHresult(hr);
    CLSID clsid{};
    {
        const fa::NoFailures quiet;  // the frame's look-up in the registry
        EXPECT_EQ(S_OK, CLSIDFromProgID(progId.Get(), &clsid)) << "the DTM names a class of no ProgID: " << Narrow(progId.View());
    }
    // The module is this program: its class object is asked as the platform asks a loaded module.
    ComPtr<IClassFactory> factory;
    hr = DllGetClassObject(clsid, IID_PPV_ARGS(factory.GetAddressOf()));
    if (hr == S_OK)
        hr = factory->CreateInstance(nullptr, IID_PPV_ARGS(world.view.GetAddressOf()));
    if (hr != S_OK)
        return OfHresult(hr);
    frame::FrameWindow& window = world.Window();
    try {
        hr = window.Show(world.view.Get());
    } catch (const std::bad_alloc&) {
        // The frame's own site and list (the view's methods answer codes): the frame takes the
        // view out of its window itself.
        const fa::NoFailures quiet;
        ComPtr<IOleObject> object;
        if (SUCCEEDED(world.view.As(&object))) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        hr = E_OUTOFMEMORY;
    }
    VARIANT_BOOL started = VARIANT_FALSE;
    if (hr == S_OK) {
        ComPtr<IDtm> dtm = world.As<IDtm>();
        hr = world.view->Init(invokeId.Get(), call.Get(), dtm.Get(), &started);
    }
    if (hr != S_OK || started != VARIANT_TRUE) {
        world.CloseView();
        return OfFdtCall(hr, started);
    }
    const fa::NoFailures quiet;
    const std::string drawn = frame::RenderWindowTree(frame::WindowOf(world.view.Get()));
    world.document = std::u16string(drawn.begin(), drawn.end());
    return Answer::Succeeded;
}

// The module and the frame's outside controls registered, as an installer leaves them.
Answer RegisteredStep(World&)
{
    const fa::NoFailures quiet;
    EXPECT_TRUE(ParametrizationViewLinked());
    EXPECT_EQ(S_OK, frame::RegisterOutsideControls());
    return OfHresult(DllRegisterServer());
}

Answer CloseViewStep(World& world)
{
    return OfFdtCall(S_OK, world.CloseView(true));
}

using Step = Answer (*)(World&);

struct Row {
    const char* name;
    // Made with memory enough before the call, for each k anew.
    std::vector<Step> prepare;
    // The call: its steps run in turn until one fails.
    std::vector<Step> call;
    // The call's result, read with memory enough once it succeeded.
    std::function<std::u16string(World&)> result;
    // Each k gets a registry file of its own (the registration writes it).
    bool freshRegistry = false;
};

std::u16string StateAndDocument(World& world)
{
    const fa::NoFailures quiet;
    const std::string state = "state " + std::to_string(world.State()) + "\n";
    std::u16string text(state.begin(), state.end());
    // Read into a world of its own: the call's document stays the one it was given.
    ScopedBstr document;
    if (world.As<IDtmParameter>()->GetParameters(nullptr, document.Receive()) == S_OK)
        text += document.View();
    return text;
}

// The registry file's text: what the registration wrote.
std::u16string RegistryText(const std::string& path)
{
    std::u16string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // Each file's generation is a number of its own.
        bool lineStart = true;
        bool generation = false;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            if (lineStart)
                generation = c == 'G';
            lineStart = c == '\n';
            if (!generation)
                text.push_back(static_cast<char16_t>(c));
        }
        std::fclose(file);
    }
    // The file keeps its keys in the order they were made: a registration made again after
    // one that failed part way writes the same keys in another order. Each key with its values
    // is compared, in the keys' order.
    std::vector<std::u16string> keys(1);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(u'\n', from);
        end = end == std::u16string::npos ? text.size() : end + 1;
        const std::u16string_view line(text.data() + from, end - from);
        if (line.starts_with(u"K\t"))
            keys.emplace_back();
        keys.back().append(line);
        from = end;
    }
    std::sort(keys.begin() + 1, keys.end());
    std::u16string sorted;
    for (const std::u16string& key : keys)
        sorted += key;
    return sorted;
}

const std::vector<Step> kCreate = {CreateStep, PersistInitNewStep, EnvironmentStep, InitNewStep, ConfigStep};

std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

std::vector<Row> Rows()
{
    return {
        {"DllRegisterServer", {}, {RegisterStep}, nullptr, true},
        {"create", {}, kCreate, StateAndDocument},
        {"GetParameters", kCreate, {GetParametersStep}, [](World& w) { return w.document; }},
        {"SetParameters", Then(kCreate, {GetParametersStep}), {SetParametersStep}, StateAndDocument},
        {"Save", kCreate, {SaveStep}, [](World& w) { return ReadStream(w.stream.Get()); }},
        {"Load", Then(kCreate, {SaveStep, [](World& w) {
                                    // A new DTM to load the stream into, the first released.
                                    w.ReleaseDtm();
                                    return CreateStep(w);
                                }}),
         {LoadStep, EnvironmentStep, ConfigStep}, StateAndDocument},
        {"ParametrizationView", Then({RegisteredStep}, {CreateStep, PersistInitNewStep, EnvironmentStep, InitNewStep, ConfigStep}), {OpenViewStep, CloseViewStep},
         [](World& w) { return w.document + u"\n" + StateAndDocument(w); }},
    };
}

// Where two results part, with some text of each around it.
std::string Difference(const std::u16string& result, const std::u16string& expected)
{
    std::size_t at = 0;
    while (at < result.size() && at < expected.size() && result[at] == expected[at])
        ++at;
    const std::size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + " of " + std::to_string(expected.size()) + "\n  got:      " +
           Narrow(std::u16string_view(result).substr(from, 200)) + "\n  expected: " +
           Narrow(std::u16string_view(expected).substr(from, 200));
}

// How a row's sweep went: the columns of its account.
struct Account {
    std::size_t points = 0;
    std::size_t exceptions = 0;       // an exception left the call
    std::size_t otherResult = 0;      // success with another result
    std::size_t failures = 0;         // a failure answered
    std::size_t notAgain = 0;         // the next call with memory enough gave another result
    std::size_t leftBehind = 0;       // more stayed allocated than after a clean run
    std::size_t notReached = 0;       // the call made fewer allocations than k
};

bool FullSweep()
{
    const char* sweep = std::getenv("K7140_OOM_SWEEP");
    return sweep != nullptr && std::string(sweep) == "full";
}

// Every k up to `every`, then `spread` points spread evenly over the rest up to `allocations`.
std::vector<std::size_t> Sample(std::size_t allocations, std::size_t every, std::size_t spread)
{
    std::vector<std::size_t> ks;
    for (std::size_t k = 1; k <= std::min(every, allocations); ++k)
        ks.push_back(k);
    if (allocations > every && spread > 0) {
        const std::size_t rest = allocations - every;
        for (std::size_t i = 1; i <= spread; ++i) {
            const std::size_t k = every + (rest * i + spread - 1) / spread;
            if (ks.back() != k)
                ks.push_back(k);
        }
    }
    return ks;
}

class DtmSweep : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override
    {
        fa::StopFailing();
        CoUninitialize();
    }

    // Runs the call's steps from `from`, with the kth allocation failing when k is not 0; the
    // index of the step that failed, or the count of steps when all succeeded. An exception
    // that leaves a step is counted and taken as a failure.
    std::size_t RunCall(World& world, const Row& row, std::size_t from, std::size_t k, Account& account,
                        std::vector<std::size_t>* stepStarts = nullptr)
    {
        if (k != 0)
            fa::FailNth(k);
        const std::size_t counted = fa::AllocationCount();
        std::size_t step = from;
        for (; step < row.call.size(); ++step) {
            if (stepStarts != nullptr)
                stepStarts->push_back(fa::AllocationCount() - counted);
            Answer answer = Answer::Failed;
            try {
                answer = row.call[step](world);
            } catch (...) {
                fa::StopFailing();
                ++account.exceptions;
                ADD_FAILURE() << row.name << " k " << k << ": an exception left step " << step;
            }
            if (answer == Answer::Failed)
                break;
        }
        fa::StopFailing();
        return step;
    }

    void Prepare(World& world, const Row& row)
    {
        for (Step step : row.prepare)
            ASSERT_EQ(Answer::Succeeded, step(world)) << row.name << ": preparing";
    }

    // One run at k (0: none fails); the bytes it left allocated once released.
    // One run at k (0: none fails); the bytes it left allocated once released. `retry` calls
    // again with memory enough where the call failed, else the frame lets the DTM go at once.
    std::ptrdiff_t RunOnce(const Row& row, std::size_t k, const std::u16string& expected, Account& account,
                           std::size_t* allocations = nullptr, bool retry = true, bool* failed = nullptr,
                           std::vector<std::size_t>* stepStarts = nullptr)
    {
        std::optional<ScopedRegistryFile> registry;
        // What the run found is told once it is measured: the test's own records of failures
        // would count as memory the run left behind.
        std::string found;
        found.reserve(1 << 16);
        const auto tell = [&found](const std::string& text) {
            if (found.size() + text.size() < found.capacity())
                found.append(text).push_back('\n');
        };
        const std::size_t before = HeapInUse();
        {
            if (row.freshRegistry)
                registry.emplace();
            World world;
            Prepare(world, row);
            const std::size_t counted = fa::AllocationCount();
            const std::size_t failedAt = RunCall(world, row, 0, k, account, stepStarts);
            if (allocations != nullptr)
                *allocations = fa::AllocationCount() - counted;
            const fa::NoFailures quiet;
            if (k != 0 && !fa::Failed())
                ++account.notReached;
            if (failed != nullptr)
                *failed = failedAt < row.call.size();
            if (failedAt < row.call.size() && !retry) {
                // Released as it stands.
            } else if (failedAt < row.call.size()) {
                EXPECT_NE(0u, k) << row.name << ": a run with memory enough failed at step " << failedAt;
                ++account.failures;
                // The next call with memory enough gives the result.
                const std::size_t again = RunCall(world, row, failedAt, 0, account);
                const std::u16string result = again < row.call.size() ? u"" : Result(world, row);
                if (again < row.call.size() || result != expected) {
                    ++account.notAgain;
                    tell(std::string(row.name) + " k " + std::to_string(k) + ": failed at step " +
                         std::to_string(failedAt) + "; the next call with memory enough " +
                         (again < row.call.size() ? "failed at step " + std::to_string(again)
                                                  : "differs: " + Difference(result, expected)));
                }
            } else if (k != 0) {
                const std::u16string result = Result(world, row);
                if (result != expected) {
                    ++account.otherResult;
                    tell(std::string(row.name) + " k " + std::to_string(k) +
                         ": success with another result: " + Difference(result, expected));
                }
            }
        }
        registry.reset();
        DispatchQueued();
        ReloadRegistry();
        const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(HeapInUse()) - static_cast<std::ptrdiff_t>(before);
        if (!found.empty())
            ADD_FAILURE() << found;
        return left;
    }

    std::u16string Result(World& world, const Row& row)
    {
        if (row.freshRegistry)
            return RegistryText(std::getenv("K7140_REGISTRY"));
        return row.result(world);
    }

    void Sweep(const Row& row)
    {
        Account account;
        // Two clean runs: the first fills what the process keeps once (schemas, translation);
        // the second is what a run leaves behind and the result.
        std::u16string expected;
        RunOnce(row, 0, expected, account);
        std::size_t allocations = 0;
        {
            World world;
            std::optional<ScopedRegistryFile> registry;
            if (row.freshRegistry)
                registry.emplace();
            Prepare(world, row);
            ASSERT_EQ(row.call.size(), RunCall(world, row, 0, 0, account)) << row.name;
            expected = Result(world, row);
        }
        // A clean run may free what an earlier one left cached: it leaves at least nothing.
        std::vector<std::size_t> stepStarts;
        const std::ptrdiff_t clean =
            std::max<std::ptrdiff_t>(0, RunOnce(row, 0, expected, account, &allocations, true, nullptr, &stepStarts));
        ASSERT_EQ(0u, account.failures);
        const bool full = FullSweep();
        // A call of a few hundred allocations is swept whole.
        std::vector<std::size_t> ks = full ? Sample(allocations, 200, 500)
                                           : Sample(allocations, allocations <= 300 ? allocations : 3, 9);
        // Each method's body allocates first of all on its own, outside the boundaries of what it
        // calls: the sample fails those too, so that it sees every method's own boundary.
        for (std::size_t start : stepStarts)
            for (std::size_t k = start + 1; k <= std::min(start + 3, allocations); ++k)
                ks.push_back(k);
        std::sort(ks.begin(), ks.end());
        ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
        // K7140_OOM_SWEEP_K=from-to sweeps those points alone (to look into one).
        if (const char* only = std::getenv("K7140_OOM_SWEEP_K"))
        {
            ks.clear();
            const std::string range = only;
            const std::size_t dash = range.find('-');
            const std::size_t from = std::stoul(range.substr(0, dash));
            const std::size_t to = dash == std::string::npos ? from : std::stoul(range.substr(dash + 1));
            for (std::size_t k = from; k <= to; ++k)
                ks.push_back(k);
        }
        for (std::size_t k : ks) {
            ++account.points;
            bool failed = false;
            std::ptrdiff_t left = RunOnce(row, k, expected, account, nullptr, true, &failed);
            // A DTM whose call failed may also be let go as it stands.
            if (failed)
                left = std::max(left, RunOnce(row, k, expected, account, nullptr, false));
            if (left > clean + LeftBehindAllowance()) {
                ++account.leftBehind;
                ADD_FAILURE() << row.name << " k " << k << ": " << left << " bytes stayed allocated, after a clean run "
                              << clean;
            }
        }
        std::printf("| %s | %zu allocations | %zu points | %zu exceptions | %zu other result | %zu failures "
                    "answered | %zu next call differs | %zu left memory | %zu not reached |\n",
                    row.name, allocations, account.points, account.exceptions, account.otherResult, account.failures,
                    account.notAgain, account.leftBehind, account.notReached);
    }
};

TEST_P(DtmSweep, EachAllocationOfTheCallFailingInTurn)
{
    Sweep(Rows()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Calls, DtmSweep, ::testing::Range<std::size_t>(0, 7),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Rows()[info.param].name;
                             return name;
                         });

// The frame lets an online DTM go: its communication released, the channel closed, the DTM
// released.
void ReleaseOnlineDtm(World& world, frame::FrameSession& session)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    world.As<IDtm>()->PrepareToReleaseCommunication(&done);
    PumpUntil([&] { return !world.Log().CallsOf("OnPreparedToReleaseCommunication").empty(); });
    world.As<IDtm>()->ReleaseCommunication(&done);
    session.Channel()->CloseAll();
    world.Release();
}

// The online upload (service command 25), which the DTM's worker runs against the simulated
// transmitter, with the kth allocation of the worker's thread failing. The upload ends its
// progress on every way, keeps what it read, and the next upload reads the device whole.
class DtmUploadSweep : public ::testing::Test {
protected:
    static constexpr ULONG kTag = 317;  // phys_TAG_DESC, read by the upload
    static constexpr std::size_t kBeginCall = 8;  // an allocation of the worker's call into the DTM
    static unsigned long ThreadKey() { return GetCurrentThreadId(); }

    // The DTM online at the simulated transmitter, its device checked; the device's tag differs
    // from the data set's, so that the upload has something to bring.
    void GoOnline(World& world, frame::FrameSession& session)
    {
        MakeOffline(world, session);
        if (!HasFatalFailure())
            Communicate(world, session);
    }

    // The DTM configured, with a channel to the simulated transmitter and its address.
    void MakeOffline(World& world, frame::FrameSession& session)
    {
        for (Step step : kCreate)
            ASSERT_EQ(Answer::Succeeded, step(world));
        ASSERT_EQ(S_OK, session.MakeChannel({}, world.dtm.Get()));
        ASSERT_TRUE(session.Transmitter()->SetElementText(kTag, "TT-4711 uploaded"));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(world.dtm.Get(), frame::kTransmitterStationAddress));
    }

    // The communication set, which connects; online with the device checked.
    void Communicate(World& world, frame::FrameSession& session)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, world.As<IDtm>()->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &done));
        ASSERT_EQ(VARIANT_TRUE, done);
        ASSERT_TRUE(PumpUntil([&] { return world.State() == 12; }));
        ASSERT_TRUE(PumpUntil([&] { return session.Channel()->PendingInvokeIds() == 0; }));
        ASSERT_TRUE(WorkerToldAll(world.dtm.Get(), world.Log(), u"checked"));
        online_ = true;
    }

    // Runs the upload and waits until the worker has told the frame all it had to (the upload's
    // job has ended then); whether its progress, if it showed one, ended. `shown` tells whether
    // it showed one.
    bool Upload(World& world, bool* shown = nullptr)
    {
        const std::size_t before = world.Log().CallsOf("OnProgress").size();
        const auto commands = world.As<IServiceCommand>();
        const HRESULT hr = commands->ExecuteCommand(ScopedVariant(LONG{25}), ScopedVariant());
        // The worker's notice comes after the upload's job and its reports; a worker that no
        // longer carries out events never tells it.
        if (!WorkerDone(world))
            return false;
        const auto progress = world.Log().CallsOf("OnProgress");
        if (shown != nullptr)
            *shown = progress.size() > before;
        if (progress.size() == before)
            return FAILED(hr) || shown != nullptr;
        return progress.back().text.empty();
    }

    // Waits until the worker has carried out what was queued before. Two notices are asked
    // for, since the one allocation of the worker that fails may lose either (a frame event
    // the worker had no memory to send); the first that comes tells that the jobs before it
    // have ended. Then, the worker's allocations failing no more, one last notice tells that
    // the other has come or is lost.
    static bool WorkerDone(World& world)
    {
        constexpr LONG kCommandChannelFunctionChanged = 19;
        const std::size_t told = world.Log().CallsOf("OnChannelFunctionChanged").size();
        const auto commands = world.As<IServiceCommand>();
        bool asked = false;
        for (const char16_t* notice : {u"told", u"told again"}) {
            if (SUCCEEDED(commands->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged), ScopedVariant(notice))))
                asked = true;
        }
        if (!asked || !PumpUntil([&] { return world.Log().CallsOf("OnChannelFunctionChanged").size() > told; }))
            return false;
        fa::StopFailingOfThread();
        return WorkerToldAll(world.dtm.Get(), world.Log());
    }

    static DWORD WorkerThreadOf(World& world)
    {
        const auto device = world.As<IQuortex_6620_Revision_2>();
        return static_cast<DtmBase*>(device.Get())->State().worker.ThreadId();
    }

    // One run: online, the upload with the kth allocation of the worker failing (none for 0),
    // then one with memory enough; the data set's document after it. `left` gets the bytes
    // that stay allocated once everything is released.
    std::u16string RunOnce(std::size_t k, std::ptrdiff_t* left, std::size_t* allocations = nullptr, bool* failed = nullptr)
    {
        const std::size_t before = HeapInUse();
        std::u16string result;
        {
            frame::FrameSession session;
            World world;
            online_ = false;
            GoOnline(world, session);
            if (online_) {
                fa::FailNthOfThread(&ThreadKey, WorkerThreadOf(world), k);
                bool shown = false;
                ended_ = Upload(world, &shown);
                EXPECT_TRUE(ended_) << "k " << k << ": the upload did not end, or left its progress open";
                fa::StopFailingOfThread();
                if (allocations != nullptr)
                    *allocations = fa::AllocationsOfThread();
                if (failed != nullptr)
                    *failed = fa::FailedOfThread();
                // The next upload works, and reads what the device holds.
                shown = false;
                EXPECT_TRUE(Upload(world, &shown) && shown) << "k " << k << ": the next upload did not run whole";
                result = StateAndDocument(world);
            }
            ReleaseOnlineDtm(world, session);
        }
        DispatchQueued();
        ReloadRegistry();
        *left = static_cast<std::ptrdiff_t>(HeapInUse()) - static_cast<std::ptrdiff_t>(before);
        return result;
    }

    bool online_ = false;  // GoOnline got the DTM online
    bool ended_ = true;    // the last failing upload ended its progress
};

TEST_F(DtmUploadSweep, EachAllocationOfTheWorkerFailingInTurn)
{
    std::ptrdiff_t clean = 0;
    RunOnce(0, &clean);
    std::size_t allocations = 0;
    const std::u16string expected = RunOnce(0, &clean, &allocations);
    ASSERT_FALSE(HasFailure());
    clean = std::max<std::ptrdiff_t>(0, clean);
    Account account;
    std::vector<std::size_t> ks = FullSweep() ? Sample(allocations, 300, 0) : Sample(allocations, 2, 3);
    if (!FullSweep()) {
        // The worker's call that begins the upload: its allocations once left every later
        // upload waiting for it. The count of a run varies with the notices' timing, so the
        // spread alone may pass over it.
        ks.push_back(kBeginCall);
        std::sort(ks.begin(), ks.end());
        ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    }
    for (std::size_t k : ks) {
        ++account.points;
        std::ptrdiff_t left = 0;
        bool failed = false;
        const std::u16string result = RunOnce(k, &left, nullptr, &failed);
        if (!failed)
            ++account.notReached;
        if (result != expected) {
            ++account.notAgain;
            ADD_FAILURE() << "upload k " << k << ": the next upload gave another data set: "
                          << Difference(result, expected);
        }
        if (left > clean + LeftBehindAllowance()) {
            ++account.leftBehind;
            ADD_FAILURE() << "upload k " << k << ": " << left << " bytes stayed allocated, after a clean run " << clean;
        }
        // An upload that never ends waits out its deadline at every point after it: the sample
        // stops at the first, the full sweep goes on.
        if (!ended_ && !FullSweep())
            break;
    }
    std::printf("| upload (worker) | %zu allocations | %zu points | %zu next upload differs | %zu left memory | %zu not "
                "reached |\n",
                allocations, account.points, account.notAgain, account.leftBehind, account.notReached);
}

// The worker's other jobs, each with the kth allocation of the worker's thread failing: the
// connect that SetCommunication begins, with the device check after it; a transfer the frame
// asks for; going offline. Whatever became of the job, nothing of it stays marked: the DTM
// settles online or offline, a transfer the worker took is reported to the frame, and with
// memory enough a frame's transfer is taken and ends with success, the online upload reads the
// device and the DTM goes offline, leaving the data set a run without failure leaves.
struct WorkerJob {
    const char* name;
    bool online;  // the job begins online; otherwise with the communication not yet set
    // Runs the job and waits until the worker has carried out what it was given.
    bool (*run)(class DtmWorkerJobSweep& sweep, World& world, frame::FrameSession& session);
    // Points of the CI sample: allocations of the worker whose failure once left the job's
    // state behind. The worker's timer and notices shift its count from run to run, so a job
    // whose points move takes a few.
    std::vector<std::size_t> sample;
};

class DtmWorkerJobSweep : public DtmUploadSweep, public ::testing::WithParamInterface<std::size_t> {
public:
    static const std::vector<WorkerJob>& Jobs();

    bool SetCommunication(World& world, frame::FrameSession& session)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        world.As<IDtm>()->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &done);
        return WorkerDone(world);
    }

    // The frame's upload of the data set: false when a transfer the DTM took is never
    // reported; `succeeded` tells whether it was taken and ended with success.
    static bool Transfer(World& world, const char16_t* invokeId, bool* succeeded)
    {
        *succeeded = false;
        const auto finished = [&] {
            for (const frame::RecordedCall& call : world.Log().CallsOf("OnUploadFinished"))
                if (call.text == invokeId)
                    return std::optional<LONG>(call.value);
            return std::optional<LONG>();
        };
        const ScopedBstr id = Quietly([&] { return ScopedBstr(invokeId); });
        // A path long enough that its copy takes memory of its own.
        const ScopedBstr path = Quietly([] { return ScopedBstr(u"Physical Block/Device"); });
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT hr = world.As<IDtmOnlineParameter>()->UploadRequest(id.Get(), path.Get(), &accepted);
        if (hr != S_OK || accepted != VARIANT_TRUE)
            return WorkerDone(world);
        if (!PumpUntil([&] { return finished().has_value(); }))
            return false;
        *succeeded = finished() == VARIANT_TRUE;
        return WorkerDone(world);
    }

    static bool GoOffline(World& world)
    {
        constexpr LONG kCommandGoOffline = 11;
        world.As<IServiceCommand>()->ExecuteCommand(ScopedVariant(kCommandGoOffline), ScopedVariant());
        return WorkerDone(world);
    }

    // The job with the kth allocation of the worker failing (none for 0), then the DTM's work
    // with memory enough; the data set's document after it, or what stayed stuck.
    std::u16string RunJob(const WorkerJob& job, std::size_t k, bool* failed)
    {
        std::u16string result;
        frame::FrameSession session;
        World world;
        online_ = false;
        MakeOffline(world, session);
        if (!HasFatalFailure() && job.online)
            Communicate(world, session);
        if (HasFatalFailure() || online_ != job.online)
            return u"not prepared";
        fa::FailNthOfThread(&ThreadKey, WorkerThreadOf(world), k);
        const bool ended = job.run(*this, world, session);
        fa::StopFailingOfThread();
        *failed = fa::FailedOfThread();
        allocations_ = fa::AllocationsOfThread();
        const auto settled = [&] {
            const LONG state = world.State();
            return (state == 9 || state == 12) && session.Channel()->PendingInvokeIds() == 0;
        };
        bool transferred = false;
        bool shown = false;
        if (!ended)
            result = u"the job never ended";
        else if (!PumpUntil(settled) || !WorkerToldAll(world.dtm.Get(), world.Log()))
            result = u"the DTM stayed in state " + std::u16string(1, static_cast<char16_t>(u'0' + world.State() % 10));
        else if (!Transfer(world, u"UP-after", &transferred) || !transferred)
            result = u"the next transfer was refused or failed";
        else if (!Upload(world, &shown) || !shown)
            result = u"the next online upload did not run whole";
        else if (!GoOffline(world) || !PumpUntil([&] { return world.State() == 9; }))
            result = u"the DTM did not go offline";
        else
            result = StateAndDocument(world);
        ReleaseOnlineDtm(world, session);
        DispatchQueued();
        return result;
    }

    std::size_t allocations_ = 0;  // the worker's, in the last job
};

const std::vector<WorkerJob>& DtmWorkerJobSweep::Jobs()
{
    static const std::vector<WorkerJob> jobs = {
        {"connect", false,
         [](DtmWorkerJobSweep& sweep, World& world, frame::FrameSession& session) {
             return sweep.SetCommunication(world, session);
         },
         {23}},
        {"transfer", true,
         [](DtmWorkerJobSweep&, World& world, frame::FrameSession&) {
             bool succeeded = false;
             return Transfer(world, u"UP-failing", &succeeded);
         },
         {2, 13, 27}},
        {"disconnect", true, [](DtmWorkerJobSweep&, World& world, frame::FrameSession&) { return GoOffline(world); },
         {23}},
    };
    return jobs;
}

TEST_P(DtmWorkerJobSweep, EachAllocationOfTheWorkerFailingInTurn)
{
    const WorkerJob& job = Jobs()[GetParam()];
    bool failed = false;
    const std::u16string expected = RunJob(job, 0, &failed);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(expected.starts_with(u"state 9")) << Narrow(expected.substr(0, 80));
    const std::size_t allocations = allocations_;
    const std::vector<std::size_t> ks = FullSweep() ? Sample(allocations + 20, allocations + 20, 0) : job.sample;
    Account account;
    for (std::size_t k : ks) {
        ++account.points;
        const std::u16string result = RunJob(job, k, &failed);
        if (!failed)
            ++account.notReached;
        if (result != expected) {
            ++account.notAgain;
            ADD_FAILURE() << job.name << " k " << k << ": " << Difference(result, expected);
            // A state left stuck waits out a deadline at every later point: the sample stops.
            if (!FullSweep())
                break;
        }
    }
    std::printf("| %s (worker) | %zu allocations | %zu points | %zu stuck or other data set | %zu not reached |\n",
                job.name, allocations, account.points, account.notAgain, account.notReached);
}

INSTANTIATE_TEST_SUITE_P(Jobs, DtmWorkerJobSweep, ::testing::Range<std::size_t>(0, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(DtmWorkerJobSweep::Jobs()[info.param].name);
                         });

}  // namespace
}  // namespace k7140::test
