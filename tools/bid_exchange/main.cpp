// bid_exchange: the loopback bid exchange for playing with the native ads by hand.
//
//   bid_exchange [--port N] [--bids N] [--kind bids|empty|ext|malformed|nonjson|500|drop]
//                [--delay MS] [--help]
// Serves N bids (default 3) with images and trackers, then prints every hit.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tools/bid_exchange/bid_exchange.h"
#include "tools/tool_args.h"

namespace {
// A signal handler may write this type; the loop in main looks at it between its sleeps.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

const char* kUsage =
    "usage: bid_exchange [--port N] [--bids N] [--kind bids|empty|ext|malformed|nonjson|500|drop] [--delay MS]\n"
    "  --port N    port on 127.0.0.1 (default 8089)\n"
    "  --bids N    bids in every answer (default 3)\n"
    "  --kind K    what the bid endpoint answers (default bids)\n"
    "  --delay MS  how late every answer comes (default 0)\n"
    "  --help      show this text\n";

int Refuse(const char* what, const std::string& arg) { return tools::RefuseArg("bid_exchange", kUsage, what, arg); }
}  // namespace

int main(int argc, char** argv) {
    int port = 8089;
    int bids = 3;
    int delay = 0;
    std::string kind = "bids";
    // The usage text and the chain of ifs below have to name the same kinds. bids has no branch
    // there, as it is the kind an Answer starts with.
    const std::set<std::string> kinds = {"bids", "empty", "ext", "malformed", "nonjson", "500", "drop"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a != "--port" && a != "--bids" && a != "--kind" && a != "--delay") return Refuse("unknown option", a);
        if (i + 1 >= argc) return Refuse("a value is needed after", a);
        // Takes the next argument whatever it looks like, so "--kind --help" is refused as an
        // unknown kind.
        const std::string value = argv[++i];
        std::optional<int> number;
        if (a == "--kind") {
            if (!kinds.count(value)) return Refuse("unknown kind", value);
            kind = value;
            continue;
        }
        // The lower bound of 1 keeps out port 0, which Start would take as a wish for any free
        // port.
        if (a == "--port") number = tools::ParseIntArg(value, 1, 65535);
        else if (a == "--bids") number = tools::ParseIntArg(value, 0, 100);
        else number = tools::ParseIntArg(value, 0, 600000);
        if (!number) return Refuse("bad value for", a);
        (a == "--port" ? port : a == "--bids" ? bids : delay) = *number;
    }
    // The server starts before the bids are built because their addresses come from BaseUrl. A
    // request that arrives before SetDefaultAnswer gets an answer with no bids.
    bid_exchange::Server server;
    if (!server.Start("127.0.0.1", port)) {
        std::fprintf(stderr, "bid_exchange: cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }
    const uint32_t colours[] = {0xe8463cff, 0x3cb4e8ff, 0x5ad25aff, 0xf0c83cff};
    bid_exchange::Answer answer;
    if (kind == "empty") answer.kind = bid_exchange::AnswerKind::Empty;
    else if (kind == "ext") answer.kind = bid_exchange::AnswerKind::TopLevelExt;
    else if (kind == "malformed") answer.kind = bid_exchange::AnswerKind::MalformedJson;
    else if (kind == "nonjson") answer.kind = bid_exchange::AnswerKind::NonJsonAdm;
    else if (kind == "500") answer.kind = bid_exchange::AnswerKind::Status500;
    else if (kind == "drop") answer.kind = bid_exchange::AnswerKind::Drop;
    answer.delayMs = delay;
    for (int i = 0; i < bids; ++i) {
        const std::string n = std::to_string(i);
        // Bid 0 gets a picture 96 pixels high, bid 1 one of 112; the colours repeat from bid 4 on.
        server.SetImage("ad" + n + ".png", bid_exchange::MakePng(128, 96 + 16 * i, colours[i % 4]));
        bid_exchange::Bid bid;
        // Prices rise with the index, 0.5, 0.6, 0.7 and so on, so the last bid is the dearest.
        bid.price = 0.5 + 0.1 * i;
        bid.title = "Loopback ad " + n;
        bid.imageUrl = server.ImageUrl("ad" + n + ".png");
        bid.linkUrl = server.BaseUrl() + "/landing/" + n;
        bid.impTrackers = {server.TrackerUrl("imp", n + "a"), server.TrackerUrl("imp", n + "b")};
        bid.clickTrackers = {server.TrackerUrl("click", n)};
        answer.bids.push_back(bid);
    }
    server.SetDefaultAnswer(answer);
    bid_exchange::Page landing;
    landing.body = "<html><body>Loopback landing page</body></html>";
    landing.contentType = "text/html; charset=utf-8";
    // The landing paths are not among the built-in routes, so without these pages the links of the
    // bids would give 404.
    for (int i = 0; i < bids; ++i) server.SetPage("/landing/" + std::to_string(i), landing);
    std::printf("bid_exchange: serving on %s (bid endpoint %s)\n", server.BaseUrl().c_str(), server.BidUrl().c_str());
    // Shows the line at once when the output goes to a pipe or a file.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    size_t shown = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Each round copies the whole list and prints from shown on, so a hit appears once. This
        // relies on the list only growing: a ClearHits in between would leave shown past its end.
        auto hits = server.Hits();
        for (; shown < hits.size(); ++shown) {
            std::printf("%s %s%s%s\n", hits[shown].method.c_str(), hits[shown].path.c_str(),
                        hits[shown].query.empty() ? "" : "?", hits[shown].query.c_str());
        }
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
