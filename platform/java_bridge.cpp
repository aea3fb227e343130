/*
 * Stands in for a Java runtime inside the process: classes and objects are tables of C++ callables
 * and values, looked up by name. Static, instance, field and proxy accesses take the same path:
 * MakeCall builds a record, Recorded appends it to a shared log, then the lookup and the body run
 * on the calling thread. Java exceptions travel as C++ exceptions and leave their class name in
 * the record. Work meant for the Java thread goes to one worker that runs it in posting order.
 * Locks are released before bodies run, so a body may call back into the bridge.
 */
#include "platform/java_bridge.h"

#include <sstream>

namespace platform {

namespace {

// The mutex guards all the other members. Definitions are const and shared, so a caller can go on
// using one after the lock is released, even if the class is replaced or removed meanwhile.
struct BridgeState {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const JavaClassDef>, std::less<>> classes;
    std::vector<JavaCall> calls;
    // Raised whenever the log is emptied, which tells a running call that its remembered index no
    // longer points at its own record.
    uint64_t clearGeneration = 0;
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

// The single "Java thread". Started on first use, kept for the process.
class JavaThread {
public:
    static JavaThread& Instance() {
        static JavaThread thread;
        return thread;
    }

    // The count rises under the same lock as the push, so WaitIdle sees both or neither.
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            ++posted_;
        }
        wake_.notify_all();
    }

    // Waits for the work posted before this call, not for an empty queue. With 5 posted and 3 done
    // it returns once 5 are done, even if a sixth has been added since. It must not be called from
    // the Java thread: the work running there is counted as posted but not as done, so the wait
    // would never end.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        const uint64_t target = posted_;
        idle_.wait(lock, [&] { return done_ >= target; });
    }

    // Work still queued is run before the thread ends, as Run leaves only when the queue is empty.
    ~JavaThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

private:
    JavaThread() : worker_([this] { Run(); }) {}

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty() && stop_) return;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            // Unlocked while the work runs, so it can post further work without deadlocking.
            lock.unlock();
            try {
                work();
            } catch (...) {
                // A real Java thread would report an uncaught exception; the work is dropped.
            }
            lock.lock();
            // Reached after a throw as well; otherwise one failed piece of work would leave
            // WaitIdle waiting for good.
            ++done_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    uint64_t posted_ = 0;
    uint64_t done_ = 0;
    bool stop_ = false;
    // Declared last so that the mutex, conditions, queue and counters exist before the thread
    // starts using them.
    std::thread worker_;
};

// Gives out a share of the definition rather than a reference into the map, and null for an
// unknown name. The lock ends here, which matters because the mutex is not recursive and the
// caller may run a body that needs it.
std::shared_ptr<const JavaClassDef> FindClass(std::string_view name) {
    BridgeState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    return it == s.classes.end() ? nullptr : it->second;
}

// Records the call when it starts (so calls made from inside a Java body come after it)
// and marks it with the exception's class when it fails.
template <class Body>
JavaValue Recorded(JavaCall call, Body&& body) {
    BridgeState& s = State();
    size_t index;
    uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        // The index stays valid while the log only grows; records are kept by position, since a
        // push can move the vector's elements.
        index = s.calls.size();
        generation = s.clearGeneration;
        s.calls.push_back(std::move(call));
    }
    auto mark = [&](std::string exception) {
        std::lock_guard lock(s.mutex);
        // Both tests are needed. If the log is cleared while call 3 runs and six new calls arrive,
        // index 3 exists again but belongs to another call; the differing generation keeps it
        // unmarked.
        if (s.clearGeneration == generation && index < s.calls.size()) s.calls[index].exception = std::move(exception);
    };
    try {
        return body();
    } catch (const JavaException& e) {
        // With nested calls, an exception that is not caught on the way marks the inner record and
        // then each outer one it passes through.
        mark(e.JavaClass());
        throw;
    } catch (...) {
        // Other C++ exceptions are recorded under a Java class name, but what is rethrown is the
        // original exception.
        mark("java.lang.RuntimeException");
        throw;
    }
}

// The arguments are copied because the call still needs its own, and the thread noted is the one
// making the call, so it must be built there.
JavaCall MakeCall(JavaCall::Kind kind, std::string className, std::string_view member, const JavaArgs& args) {
    JavaCall call;
    call.kind = kind;
    call.className = std::move(className);
    call.member = std::string(member);
    call.args = args;
    call.thread = std::this_thread::get_id();
    return call;
}

}  // namespace

// Suffixes and quotes keep types apart: int 5 gives 5, long 5 gives 5L, float 1.5 gives 1.5f and
// the string 5 gives "5" in quotes. A whole double such as 2.0 prints as 2, just like an int.
// Floating values show the stream's default six significant digits, and quotes inside strings are
// not escaped.
std::string JavaValueText(const JavaValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v) + "L"; }
        std::string operator()(float v) const {
            std::ostringstream out;
            out << v << "f";
            return out.str();
        }
        std::string operator()(double v) const {
            std::ostringstream out;
            out << v;
            return out.str();
        }
        std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
        std::string operator()(const JavaObjectPtr& v) const { return v ? "<" + v->ClassName() + ">" : "null"; }
        std::string operator()(const JavaProxyPtr& v) const {
            return v ? "<proxy " + v->InterfaceName() + ">" : "null";
        }
    };
    return std::visit(Visitor{}, value);
}

// The base class is initialised first, so the message is built from javaClass before the name is
// moved into the member.
JavaException::JavaException(std::string javaClass, const std::string& message)
    : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)) {}

// Replaces an earlier body of the same name. A call already running keeps the copy it took.
// Returns the object so that definitions can be chained.
JavaObject& JavaObject::Define(std::string method, JavaMethod body) {
    std::lock_guard lock(mutex_);
    methods_[std::move(method)] = std::move(body);
    return *this;
}

JavaObject& JavaObject::SetField(std::string field, JavaValue value) {
    std::lock_guard lock(mutex_);
    fields_[std::move(field)] = std::move(value);
    return *this;
}

void JavaBridge::RegisterClass(JavaClassDef def) {
    auto shared = std::make_shared<const JavaClassDef>(std::move(def));
    std::lock_guard lock(State().mutex);
    // The key is read from the shared copy, as def has been moved from. An existing class of that
    // name is replaced as a whole, not merged.
    State().classes[shared->name] = shared;
}

void JavaBridge::UnregisterClass(std::string_view name) {
    std::lock_guard lock(State().mutex);
    auto it = State().classes.find(name);
    // Erases through the iterator because the lookup key is a view, not the map's key type; an
    // unknown name changes nothing.
    if (it != State().classes.end()) State().classes.erase(it);
}

bool JavaBridge::HasClass(std::string_view name) { return FindClass(name) != nullptr; }

JavaValue JavaBridge::CallStatic(std::string_view className, std::string_view method, JavaArgs args) {
    JavaCall call = MakeCall(JavaCall::Kind::Static, std::string(className), method, args);
    return Recorded(std::move(call), [&]() -> JavaValue {
        // The lookup happens inside the recorded body, so a call to a missing class or method is
        // logged too, with its exception. The local share keeps the definition alive while the
        // method runs.
        auto cls = FindClass(className);
        if (!cls) throw JavaException(std::string(kClassNotFound), std::string(className));
        auto it = cls->staticMethods.find(method);
        if (it == cls->staticMethods.end())
            throw JavaException(std::string(kNoSuchMethod), "no static method " + std::string(method) + " in " +
                                                                  std::string(className));
        return it->second(args);
    });
}

// Unlike a method, the field is not run: its value is copied out of the constant definition, so no
// lock is needed once the class is found.
JavaValue JavaBridge::GetStatic(std::string_view className, std::string_view field) {
    JavaCall call = MakeCall(JavaCall::Kind::GetStatic, std::string(className), field, {});
    return Recorded(std::move(call), [&]() -> JavaValue {
        auto cls = FindClass(className);
        if (!cls) throw JavaException(std::string(kClassNotFound), std::string(className));
        auto it = cls->staticFields.find(field);
        if (it == cls->staticFields.end())
            throw JavaException(std::string(kNoSuchField), "no static field " + std::string(field) + " in " +
                                                                 std::string(className));
        return it->second;
    });
}

JavaValue JavaBridge::Call(const JavaObjectPtr& object, std::string_view method, JavaArgs args) {
    // A call on null is still logged, under the class name "null", before the body throws.
    JavaCall call = MakeCall(JavaCall::Kind::Instance, object ? object->ClassName() : "null", method, args);
    return Recorded(std::move(call), [&]() -> JavaValue {
        if (!object) throw JavaException(std::string(kNullPointer), "call of " + std::string(method) + " on null");
        // The callable is copied under the object's lock and run after it is released. Called in
        // place, a body that used Define, SetField or Get on its own object would lock the same
        // mutex twice.
        JavaMethod body;
        {
            std::lock_guard lock(object->mutex_);
            auto it = object->methods_.find(method);
            if (it == object->methods_.end())
                throw JavaException(std::string(kNoSuchMethod), "no method " + std::string(method) + " in " +
                                                                      object->ClassName());
            body = it->second;
        }
        return body(args);
    });
}

JavaValue JavaBridge::Get(const JavaObjectPtr& object, std::string_view field) {
    JavaCall call = MakeCall(JavaCall::Kind::Get, object ? object->ClassName() : "null", field, {});
    return Recorded(std::move(call), [&]() -> JavaValue {
        if (!object) throw JavaException(std::string(kNullPointer), "field " + std::string(field) + " of null");
        // Held until the return value has been copied, since SetField may change the field from
        // another thread.
        std::lock_guard lock(object->mutex_);
        auto it = object->fields_.find(field);
        if (it == object->fields_.end())
            throw JavaException(std::string(kNoSuchField), "no field " + std::string(field) + " in " +
                                                                 object->ClassName());
        return it->second;
    });
}

JavaValue JavaBridge::InvokeProxy(const JavaProxyPtr& proxy, const std::string& method, JavaArgs args) {
    JavaCall call = MakeCall(JavaCall::Kind::Proxy, proxy ? proxy->InterfaceName() : "null", method, args);
    return Recorded(std::move(call), [&]() -> JavaValue {
        if (!proxy) throw JavaException(std::string(kNullPointer), "proxy call of " + method + " on null");
        return proxy->Invoke(method, args);
    });
}

JavaObjectPtr JavaBridge::CurrentActivity() { return GetStaticAs<JavaObjectPtr>(kPlayerClass, "currentActivity"); }

void JavaBridge::RunOnJavaThread(std::function<void()> work) { JavaThread::Instance().Post(std::move(work)); }

void JavaBridge::WaitJavaThreadIdle() { JavaThread::Instance().WaitIdle(); }

std::vector<JavaCall> JavaBridge::Calls() {
    std::lock_guard lock(State().mutex);
    return State().calls;
}

// An empty member matches all members of the class. The result is a copy in the order the calls
// started, so a nested call follows the one that made it.
std::vector<JavaCall> JavaBridge::CallsTo(std::string_view className, std::string_view member) {
    std::lock_guard lock(State().mutex);
    std::vector<JavaCall> out;
    for (const JavaCall& call : State().calls)
        if (call.className == className && (member.empty() || call.member == member)) out.push_back(call);
    return out;
}

void JavaBridge::ClearCalls() {
    std::lock_guard lock(State().mutex);
    State().calls.clear();
    // Changed under the same lock as the clearing, so no running call can see an emptied log with
    // the old generation.
    ++State().clearGeneration;
}

// Calls under way keep the definitions they hold and finish normally. Work queued for the Java
// thread is not touched.
void JavaBridge::Reset() {
    std::lock_guard lock(State().mutex);
    State().classes.clear();
    State().calls.clear();
    ++State().clearGeneration;
}

void IHostBridge::OnMotionEvent(std::string_view eventCode, float x, float y) const {
    const MotionAction* action = eventCode == "MotionDown" ? &motionDown
                                 : eventCode == "MotionUp" ? &motionUp
                                 : eventCode == "MotionMove" ? &motionMove
                                                             : nullptr;
    // An unknown event code and an action that was not set are both ignored without an error.
    if (action && *action) (*action)(x, y);
}

JavaValue IHostBridge::Invoke(const std::string& method, const JavaArgs& args) {
    if (method != "OnMotionEvent") throw JavaException(std::string(kNoSuchMethod), InterfaceName() + "." + method);
    // Takes float or double only and reports whether it did; an int argument is refused, not
    // converted.
    auto number = [](const JavaValue& v, float& out) {
        if (const float* f = std::get_if<float>(&v)) out = *f;
        else if (const double* d = std::get_if<double>(&v)) out = static_cast<float>(*d);
        else return false;
        return true;
    };
    float x = 0.f, y = 0.f;
    // The count is checked before the first element is read. With a wrong count or a first
    // argument that is no string, code is null and the test below stops before touching args[1]
    // and args[2].
    const std::string* code = args.size() == 3 ? std::get_if<std::string>(&args[0]) : nullptr;
    if (!code || !number(args[1], x) || !number(args[2], y))
        throw JavaException(std::string(kIllegalArgument), "OnMotionEvent(String, float, float) expected");
    OnMotionEvent(*code, x, y);
    return {};
}

}  // namespace platform
