// Another member's saved edit of 10,000 new elements, as the socket hands its
// text over: decoded, read, stored and followed by the project's data as a
// view model holds it. Prints the peak memory the program takes on for it
// (resident set, from the text in hand to the view holding the new elements)
// over the bytes of its JSON, and times the same path against a plain parse
// of the text.
#include "atrium/account/account.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/store/atrium_database.hpp"

#include "keystone/project_data/project_data.hpp"
#include "sprig/heap.hpp"
#include "warden/net/socket_packet.hpp"

#include "element_page.hpp"
#include "ratio_reporter.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using keystone::ProjectData;
using keystone::ProjectDataAction;

constexpr int kElements = 10'000;
constexpr double kBound = 3.0;

// The handlers the repository registers, called as the socket client calls them.
class Socket final : public atrium::RealtimeSocket {
public:
    HandlerId on(const std::string&, Handler) override { return ++last_; }
    HandlerId take(const std::string& event, TakingHandler handler) override {
        handlers_[event] = std::move(handler);
        return ++last_;
    }
    void off(HandlerId) override {}
    void emitEvent(const std::string&, const sprig::Json&) override {}
    void connect() override {}
    void disconnect() override {}
    bool connected() const override { return true; }
    bool active() const override { return true; }

    // What the socket client does with one text frame of an event.
    void receive(std::string_view frame) {
        auto engine = warden::net::decodeEnginePacket(frame);
        if (!engine) throw std::runtime_error("not an engine packet");
        auto packet = warden::net::decodeSocketPacket(engine->data);
        if (!packet) throw std::runtime_error("not a socket packet");
        handlers_.at(packet->data[0].get<std::string>())(std::move(packet->data[1]));
    }

private:
    std::map<std::string, TakingHandler> handlers_;
    HandlerId last_ = 0;
};

// A value of /proc/self/status, in bytes.
std::size_t statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size())) * 1024;
    return 0;
}
// Starts the resident set's high-water mark again from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void spin(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One project in a store of its own, its data followed as the project's view
// model follows it, and the frame of a transaction that adds `count` elements
// to its one page.
struct Run {
    QTemporaryDir dir;
    std::string projectId;
    std::shared_ptr<atrium::ProjectDataLocalRepository> local;
    std::shared_ptr<atrium::ProjectDataRepository> repository;
    Socket socket;
    std::shared_ptr<const ProjectData> shown;
    sprig::Subscription following;
    std::string frame;
    std::size_t jsonBytes = 0;

    explicit Run(int count, int n) {
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        auto db = atrium::AtriumDatabase::open();
        projectId = "project_" + std::to_string(n);
        keystone::Project project;
        project.id = projectId;
        project.name = "Bench";
        atrium::ProjectLocalRepository projects(db);
        QCoro::waitFor(projects.saveProjects({project})).value();
        local = std::make_shared<atrium::ProjectDataLocalRepository>(db);
        repository = std::make_shared<atrium::ProjectDataRepository>(local, nullptr);
        repository->initializeRealtime(socket);

        fwbench::ElementPage page(count, false);
        keystone::Layout layout = page.layout;
        layout.projectId = projectId;
        std::vector<keystone::Element> elements = std::move(layout.elements);
        layout.elements.clear();
        QCoro::waitFor(local->saveProjectData(ProjectData{{layout}})).value();
        following = local->getProjectDataChanges(projectId).subscribe(
            [this](const ProjectData& data) { shown = std::make_shared<const ProjectData>(data); });
        spin([&] { return shown != nullptr; });

        std::vector<ProjectDataAction> steps;
        steps.reserve(elements.size());
        for (auto& e : elements) steps.push_back(ProjectDataAction::save(std::move(e)));
        const std::string payload = keystone::toJson(steps).dump();
        jsonBytes = payload.size();
        frame = "42[\"projectData:transaction\"," + payload + "]";
    }

    std::size_t shownElements() const { return shown ? shown->layouts.front().elements.size() : 0; }

    // Hands a copy of the frame over, as the socket client's own text of it,
    // and waits until the view holds the elements.
    void apply() {
        const std::size_t before = shownElements();
        {
            const std::string text = frame;
            socket.receive(text);
        }
        spin([&] { return shownElements() > before; });
    }
};

void BM_RealtimeApply(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(kElements, ++n);
        state.ResumeTiming();
        run->apply();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}

// The baseline: the frame's JSON parsed alone.
void BM_ParseAlone(benchmark::State& state) {
    Run run(kElements, 0);
    for (auto _ : state) {
        auto engine = warden::net::decodeEnginePacket(run.frame);
        auto packet = warden::net::decodeSocketPacket(engine->data);
        benchmark::DoNotOptimize(packet);
    }
}

BENCHMARK(BM_RealtimeApply)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

// The resident set the apply takes on at its peak, over the JSON's bytes.
// Measured first in the process, so no memory freed by earlier work hides it.
void reportPeak() {
    auto run = std::make_unique<Run>(kElements, 1000);
    // The frame's text counts (apply copies it): the socket client holds it
    // while the frame is handled.
    const std::size_t baseline = statusBytes("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    run->apply();
    const std::size_t peak = statusBytes("VmHWM");
    const double ratio = double(peak - std::min(peak, baseline)) / double(run->jsonBytes);
    std::printf("peak memory while a received transaction is applied / JSON bytes: %.2f (%d elements, %.1f MB of "
                "JSON, %.0f MB resident before, %.0f MB at the peak, %lld ms), at most %.0f: %s\n",
                ratio, kElements, double(run->jsonBytes) / 1e6, double(baseline) / 1e6, double(peak) / 1e6,
                static_cast<long long>(timer.elapsed()), kBound, ratio <= kBound ? "kept" : "NOT KEPT");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    sprig::keepFreedHeap();
    QCoreApplication app(argc, argv);
    reportPeak();
    return fwbench::runBenchmarks(argc, argv,
                                  {{"realtime apply of 10,000 elements / parse of its text alone (no bound)",
                                    "BM_RealtimeApply", "BM_ParseAlone"}},
                                  3);
}
