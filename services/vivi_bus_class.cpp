/*
 * Registers a Java-bridge class whose static methods build a message step by step and send it as
 * an analytics event. CreateMsg opens the message, the two setters add fields, PostMsg sends it
 * and CompleteMsg closes it. All handlers share one Bus, so one message is open at a time, guarded
 * by its mutex. Wrong arguments or a missing CreateMsg raise a Java exception.
 */
#include "services/vivi_bus_class.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/analytics.h"
#include "platform/java_bridge.h"

namespace {

struct Message {
    std::vector<platform::AnalyticsParam> fields;
};

struct Bus {
    std::mutex mutex;
    // Empty means that no message is open, which differs from an open message without fields.
    std::optional<Message> open;
};

[[noreturn]] void Bad(const char* method) {
    throw platform::JavaException(std::string(platform::kIllegalArgument), std::string("no overload for ") + method);
}

[[noreturn]] void NotOpen(const char* method) {
    throw platform::JavaException("java.lang.IllegalStateException", std::string(method) + " without CreateMsg");
}

bool IsText(const platform::JavaValue& v) { return std::holds_alternative<std::string>(v); }

}  // namespace

void RegisterVIviBusClass() {
    // Each handler holds a share, which keeps the Bus alive after this function returns.
    auto bus = std::make_shared<Bus>();
    platform::JavaClassDef cls{std::string(kVIviBusClass), {}, {}};
    cls.staticMethods["CreateMsg"] = [bus](const platform::JavaArgs& args) -> platform::JavaValue {
        if (!args.empty()) Bad("CreateMsg");
        std::lock_guard lock(bus->mutex);
        // Replaces a message still open and discards its fields.
        bus->open = Message{};
        return {};
    };
    cls.staticMethods["SetMsg"] = [bus](const platform::JavaArgs& args) -> platform::JavaValue {
        if (args.size() != 2 || !IsText(args[0]) || !IsText(args[1])) Bad("SetMsg");
        std::lock_guard lock(bus->mutex);
        if (!bus->open) NotOpen("SetMsg");
        // Appended without a key check, so a repeated key is kept twice.
        bus->open->fields.emplace_back(std::get<std::string>(args[0]), std::get<std::string>(args[1]));
        return {};
    };
    cls.staticMethods["SetMsgInt"] = [bus](const platform::JavaArgs& args) -> platform::JavaValue {
        if (args.size() != 2 || !IsText(args[0]) || !std::holds_alternative<int64_t>(args[1])) Bad("SetMsgInt");
        std::lock_guard lock(bus->mutex);
        if (!bus->open) NotOpen("SetMsgInt");
        bus->open->fields.emplace_back(std::get<std::string>(args[0]), std::get<int64_t>(args[1]));
        return {};
    };
    cls.staticMethods["PostMsg"] = [bus](const platform::JavaArgs& args) -> platform::JavaValue {
        if (args.size() != 2 || !IsText(args[0]) || !IsText(args[1])) Bad("PostMsg");
        std::vector<platform::AnalyticsParam> params;
        {
            std::lock_guard lock(bus->mutex);
            if (!bus->open) NotOpen("PostMsg");
            params.emplace_back("sub_id", std::get<std::string>(args[1]));
            // Copied, not moved, so the message stays open and can be posted again.
            for (const auto& f : bus->open->fields) params.push_back(f);
        }
        // Sent after the lock is released, so logging never holds up the other handlers.
        platform::Analytics::LogEvent("VIvi_" + std::get<std::string>(args[0]), std::move(params));
        return {};
    };
    cls.staticMethods["CompleteMsg"] = [bus](const platform::JavaArgs& args) -> platform::JavaValue {
        if (!args.empty()) Bad("CompleteMsg");
        std::lock_guard lock(bus->mutex);
        // Harmless when nothing is open.
        bus->open.reset();
        return {};
    };
    platform::JavaBridge::RegisterClass(std::move(cls));
}
