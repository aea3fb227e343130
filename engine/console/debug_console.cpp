/*
 * Keeps the console's commands, output, history and typed line in one static state that the public
 * calls share. Update turns key presses into a command line and, on Return, hands it to Execute,
 * which splits it into words and runs the matching command. Results come back through Print into
 * the buffer that Draw shows. Draw is reached from the render pipeline once Install has added the
 * overlay pass.
 */
#include "engine/console/debug_console.h"

#if BUBBLE_DEV

#include <algorithm>
#include <exception>

#include "engine/base/log.h"
#include "engine/base/redraw.h"
#include "engine/input/input.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

struct Entry {
    std::string name;
    std::string help;
    DebugConsole::Command command;
};

struct State {
    std::vector<Entry> commands;
    std::vector<std::string> output;
    std::vector<std::string> history;
    std::string input;
    bool open = false;
    // Negative while no overlay pass is installed; Install and Uninstall test it, so a repeated
    // call does nothing.
    int overlayToken = -1;
};

State& S() {
    static State s;
    return s;
}

constexpr size_t kMaxOutput = 200;

// Run from both Register and Execute, so "help" comes back after Reset or Unregister. The lambda
// reads the command list when it runs and therefore shows commands registered later.
void AddBuiltins(State& s) {
    if (std::any_of(s.commands.begin(), s.commands.end(), [](const Entry& e) { return e.name == "help"; })) return;
    s.commands.push_back({"help", "lists the commands", [](const std::vector<std::string>&) {
                              for (const Entry& e : S().commands) DebugConsole::Print(e.name + " - " + e.help);
                          }});
}

// Relies on the letters and the digits being consecutive in Key. Key::C is 2 past Key::A and gives
// 'c', or 'C' with shift. Digits ignore shift, and 0 means the key types nothing.
char TypedChar(Key key, bool shift) {
    if (key >= Key::A && key <= Key::Z) {
        char c = static_cast<char>('a' + (static_cast<int>(key) - static_cast<int>(Key::A)));
        return shift ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (key >= Key::Alpha0 && key <= Key::Alpha9) {
        return static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(Key::Alpha0)));
    }
    if (key == Key::Space) return ' ';
    return 0;
}

}  // namespace

void DebugConsole::Register(std::string name, std::string help, Command command) {
    State& s = S();
    AddBuiltins(s);
    for (Entry& e : s.commands) {
        if (e.name == name) {
            // Replacing in place keeps the command's position in the help list.
            e.help = std::move(help);
            e.command = std::move(command);
            return;
        }
    }
    s.commands.push_back({std::move(name), std::move(help), std::move(command)});
}

void DebugConsole::Unregister(std::string_view name) {
    std::erase_if(S().commands, [&](const Entry& e) { return e.name == name; });
}

bool DebugConsole::Has(std::string_view name) {
    const auto& c = S().commands;
    return std::any_of(c.begin(), c.end(), [&](const Entry& e) { return e.name == name; });
}

// The line give "gold coin" 5 yields three words: give, gold coin and 5. Quotes may also open
// inside a word, and an unclosed quote takes in the rest of the line, spaces included.
std::vector<std::string> DebugConsole::Tokenize(std::string_view line) {
    std::vector<std::string> out;
    std::string current;
    // The flag any records that a word has begun even if it has no characters yet, so "" yields an
    // empty argument while a run of spaces yields nothing.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it must be cleared before the next
            // word.
            current.clear();
            any = false;
        } else {
            current.push_back(c);
            any = true;
        }
    }
    if (any) out.push_back(std::move(current));
    return out;
}

bool DebugConsole::Execute(std::string_view line) {
    State& s = S();
    AddBuiltins(s);
    std::vector<std::string> words = Tokenize(line);
    if (words.empty()) return false;
    auto it = std::find_if(s.commands.begin(), s.commands.end(), [&](const Entry& e) { return e.name == words[0]; });
    if (it == s.commands.end()) {
        Print("Unknown command: " + words[0]);
        return false;
    }
    Command command = it->command;  // the command may re-register itself
    // The command receives its arguments without its own name.
    words.erase(words.begin());
    try {
        command(words);
    } catch (const std::exception& e) {
        Print("Command failed: " + std::string(e.what()));
        return false;
    } catch (...) {
        Print("Command failed");
        return false;
    }
    return true;
}

void DebugConsole::Print(std::string line) {
    Log::Info("[Console] " + line);
    auto& out = S().output;
    out.push_back(std::move(line));
    // Drops the oldest lines beyond the limit; with 201 lines, one goes.
    if (out.size() > kMaxOutput) out.erase(out.begin(), out.begin() + static_cast<long>(out.size() - kMaxOutput));
}

const std::vector<std::string>& DebugConsole::Output() { return S().output; }
bool DebugConsole::IsOpen() { return S().open; }
void DebugConsole::SetOpen(bool open) {
    if (S().open != open) Redraw::Mark();
    S().open = open;
    // Closing discards a half-typed line, while output and history stay.
    if (!open) S().input.clear();
}
const std::string& DebugConsole::InputLine() { return S().input; }

void DebugConsole::Update() {
    State& s = S();
    if (Input::GetKeyDown(Key::BackQuote) || Input::GetKeyDown(Key::F1)) {
        // Returning here keeps other keys pressed in the same frame out of the line.
        SetOpen(!s.open);
        return;
    }
    if (!s.open) return;
    Redraw::Mark();  // the prompt and its log are redrawn while open
    if (Input::GetKeyDown(Key::Escape)) {
        SetOpen(false);
        return;
    }
    bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    // Keys are visited in enum order, not in the order pressed: B then A within one frame types
    // "ab".
    for (int k = static_cast<int>(Key::None) + 1; k < static_cast<int>(Key::Count); ++k) {
        auto key = static_cast<Key>(k);
        if (!Input::GetKeyDown(key)) continue;
        if (char c = TypedChar(key, shift)) s.input.push_back(c);
    }
    // Runs after typing, so Backspace in the same frame removes the character just added.
    if (Input::GetKeyDown(Key::Backspace) && !s.input.empty()) s.input.pop_back();
    if (Input::GetKeyDown(Key::UpArrow) && !s.history.empty()) s.input = s.history.back();
    if (Input::GetKeyDown(Key::Return)) {
        // The line is taken out and the input emptied before Execute, so a running command sees an
        // empty prompt.
        std::string line = std::move(s.input);
        s.input.clear();
        if (!line.empty()) {
            Print("> " + line);
            // Stored before the run, so a command that fails can still be recalled.
            s.history.push_back(line);
            Execute(line);
        }
    }
}

void DebugConsole::Draw(Renderer& renderer) {
    State& s = S();
    if (!s.open) return;
    float w = static_cast<float>(renderer.Width());
    // A height of 1200 gives lines of 20, and 720 would give 12 but is raised to 16. The box is 22
    // lines high: 20 of output and 2 for the prompt and margins.
    float lineH = std::max(16.f, renderer.Height() / 60.f);
    constexpr int kLines = 20;
    float h = lineH * (kLines + 2);
    renderer.FillRoundedRect({0, 0, w, h}, 0.f, Color(0.f, 0.f, 0.f, 0.75f));
    // With 50 lines of output, drawing starts at index 30. The size is compared first because the
    // unsigned subtraction would wrap on a short list.
    size_t first = s.output.size() > kLines ? s.output.size() - kLines : 0;
    float y = lineH * 0.5f;
    for (size_t i = first; i < s.output.size(); ++i, y += lineH) {
        TextDraw t;
        t.text = s.output[i];
        t.rect = {lineH * 0.5f, y, w - lineH, lineH};
        t.fontSize = lineH * 0.8f;
        t.wrap = false;
        t.richText = false;
        t.color = Color(0.85f, 0.95f, 0.85f, 1.f);
        renderer.DrawText(t);
    }
    std::string prompt = "> " + s.input + "_";
    TextDraw t;
    t.text = prompt;
    // The prompt starts 20.75 lines down, just below the output, which ends at 20.5.
    t.rect = {lineH * 0.5f, h - lineH * 1.25f, w - lineH, lineH};
    t.fontSize = lineH * 0.8f;
    t.wrap = false;
    t.richText = false;
    t.color = Color::Yellow();
    renderer.DrawText(t);
}

void DebugConsole::Install() {
    State& s = S();
    if (s.overlayToken >= 0) return;
    s.overlayToken = RenderPipeline::AddOverlayPass(1000000, [](Renderer& r) { DebugConsole::Draw(r); });
}

void DebugConsole::Uninstall() {
    State& s = S();
    if (s.overlayToken < 0) return;
    RenderPipeline::RemoveOverlayPass(s.overlayToken);
    s.overlayToken = -1;
}

void DebugConsole::Reset() {
    // Must come before the state is replaced, or the token would be lost and the pass would stay
    // in the pipeline.
    Uninstall();
    S() = State{};
}

}  // namespace engine

#endif
