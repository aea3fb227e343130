/*
 * Creates the two loggers on first use, each under its own mutex, so that concurrent first calls
 * build one instance.
 */
#include "core/logger_w.h"

#include <memory>

#include "engine/base/log.h"

namespace {
std::mutex obj;
std::unique_ptr<LoggerW> instanceW;
std::mutex toolsObj;
std::unique_ptr<Tools::LoggerW> toolsInstance;
}  // namespace

LoggerW& LoggerW::INSTANCE() {
    std::lock_guard lock(obj);
    // The constructor is private, so std::make_unique could not call it.
    if (!instanceW) instanceW.reset(new LoggerW());
    return *instanceW;
}

void LoggerW::DebugLog(std::string_view message) const {
    if (open) engine::Log::Info(message);
}

Tools::LoggerW& Tools::LoggerW::INSTANCE() {
    std::lock_guard lock(toolsObj);
    if (!toolsInstance) toolsInstance.reset(new LoggerW());
    return *toolsInstance;
}
