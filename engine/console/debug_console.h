#pragma once
// The in-game debug console of development builds (BUBBLE_DEV): code registers named
// commands; BackQuote or F1 opens an overlay where a command line is typed and run.
//
// In release builds the same calls compile to an inert facade: nothing registers, nothing
// runs, the console never opens, so callers need no #if of their own.
//
// Main thread only. The frame loop calls Update once per frame (after input is read);
// Install adds the overlay to the render pipeline.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Renderer;

#if BUBBLE_DEV

class DebugConsole {
public:
    using Command = std::function<void(const std::vector<std::string>& args)>;

    // Adds a command, or replaces the one of the same name.
    static void Register(std::string name, std::string help, Command command);
    static void Unregister(std::string_view name);
    static bool Has(std::string_view name);
    // Runs "name arg1 arg2" (double quotes group words). False for an empty line, an
    // unknown command, or a command that threw; the reason is printed to the console.
    static bool Execute(std::string_view line);
    // Splits a command line the way Execute does.
    static std::vector<std::string> Tokenize(std::string_view line);

    // Output lines, oldest first (the last 200 are kept); also written to the log.
    static void Print(std::string line);
    static const std::vector<std::string>& Output();

    static bool IsOpen();
    static void SetOpen(bool open);
    static void Toggle() { SetOpen(!IsOpen()); }
    // The command line being typed.
    static const std::string& InputLine();

    // Per frame: the toggle keys, and typing while open (letters, digits, space,
    // Backspace, Return runs the line, UpArrow recalls the last one, Escape closes).
    static void Update();
    // Draws the overlay when open.
    static void Draw(Renderer& renderer);
    // Draws the overlay after the UI every frame; Uninstall removes it.
    static void Install();
    static void Uninstall();

    // Forgets commands, output and history (tests).
    static void Reset();
};

#else

class DebugConsole {
public:
    using Command = std::function<void(const std::vector<std::string>& args)>;
    static void Register(std::string, std::string, Command) {}
    static void Unregister(std::string_view) {}
    static bool Has(std::string_view) { return false; }
    static bool Execute(std::string_view) { return false; }
    static void Print(std::string) {}
    static bool IsOpen() { return false; }
    static void SetOpen(bool) {}
    static void Toggle() {}
    static void Update() {}
    static void Draw(Renderer&) {}
    static void Install() {}
    static void Uninstall() {}
    static void Reset() {}
};

#endif

}  // namespace engine
