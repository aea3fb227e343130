#pragma once
// JSON helpers over nlohmann's ordered_json for the game's records.
//
// Records read themselves field by field with JsonRead: a missing key or a value of
// the wrong type keeps the field's current (default) value and unknown keys are ignored,
// so old and hand-edited files load. Keys keep insertion order, so a record written with
// JsonWrite in declaration order dumps in that order. 64-bit integers stay exact.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Two-space indented text.
std::string JsonDump(const Json& value);
// One-line text.
std::string JsonDumpCompact(const Json& value);
// Deeper nesting than this is refused: no file of the game comes near it, and a hostile
// document of many thousands of brackets must not exhaust the stack.
inline constexpr int kJsonMaxDepth = 128;

// Parses text; on failure (also nesting deeper than maxDepth) logs
// "[Json] failed to parse <what>: <reason>" and returns nullopt.
std::optional<Json> JsonParse(std::string_view text, std::string_view what, int maxDepth = kJsonMaxDepth);
// The same read for text that must not reach the log (sessions, account names, records):
// nothing is logged, and the reason left in *why never quotes the text ("nested deeper
// than 128 levels", "not JSON (at byte 17)"). Every read of outside text goes through
// this or JsonParse, so the nesting is bounded before any tree is built.
std::optional<Json> JsonParseQuiet(std::string_view text, std::string* why = nullptr, int maxDepth = kJsonMaxDepth);
// The deepest nesting of arrays and objects in the text, counted without parsing and
// stopping once it passes limit (brackets inside strings do not count).
int JsonNestingDepth(std::string_view text, int limit);

namespace json_detail {

template <class T>
concept HasFromJsonMember = requires(T& t, const Json& j) { t.FromJson(j); };
template <class T>
concept HasToJsonMember = requires(const T& t) { { t.ToJson() } -> std::convertible_to<Json>; };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Stands in for any field visitor when testing whether a type names its fields.
struct AnyFieldVisitor {
    template <class F>
    void operator()(std::string_view, F&) {}
};

}  // namespace json_detail

// A record names its fields once, in the order they are stored:
//
//   template <class Self, class Visitor>
//   static void Fields(Self& self, Visitor& visit) {
//       visit("coin", self.coin);
//       visit("curLevelId", self.curLevelId);
//   }
//
// Self is the record or its const form, so the one list serves reading, writing and the
// text form below. A derived record calls its base's Fields first.
template <class T>
concept HasFields = requires(T& t, const T& c, json_detail::AnyFieldVisitor& v) {
    T::Fields(t, v);
    T::Fields(c, v);
};

template <class T>
    requires HasFields<T>
std::vector<std::string> JsonReadFields(const Json& object, T& record, std::string_view path = {});

// Converts one JSON value into out. Returns false, leaving out untouched, when the value
// has the wrong type or does not fit (an integer out of range, a fraction for an int).
template <class T>
bool JsonGet(const Json& value, T& out) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_unsigned()) {
            uint64_t v = value.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (value.is_number_integer()) {
            int64_t v = value.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return false;
            } else {
                if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    return false;
            }
            out = static_cast<T>(v);
            return true;
        }
        if (value.is_number_float()) {
            // A whole number written as 3.0 still reads as 3.
            double d = value.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) return false;
            if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
                return false;
            out = static_cast<T>(d);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) return false;
        out = value.get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return false;
        out = value.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner = out.value_or(typename T::value_type{});
        if (!JsonGet(value, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        // Elements of the wrong type are skipped; the rest of the list still loads.
        if (!value.is_array()) return false;
        T result;
        result.reserve(value.size());
        for (const Json& element : value) {
            typename T::value_type item{};
            if (JsonGet(element, item)) result.push_back(std::move(item));
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!value.is_object()) return false;
        T result;
        for (auto it = value.begin(); it != value.end(); ++it) {
            typename T::mapped_type item{};
            if (JsonGet(it.value(), item)) result.emplace(it.key(), std::move(item));
        }
        out = std::move(result);
        return true;
    } else if constexpr (HasFields<T> && !HasFromJsonMember<T>) {
        if (!value.is_object()) return false;
        JsonReadFields(value, out);
        return true;
    } else if constexpr (HasFromJsonMember<T>) {
        // Records are objects; their FromJson reads the keys it knows.
        if (!value.is_object()) return false;
        out.FromJson(value);
        return true;
    } else {
        // Types with an ADL from_json (including enums nlohmann maps itself).
        try {
            T converted = value.template get<T>();
            out = std::move(converted);
            return true;
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    }
}

// Reads object[key] into field; a missing key, a non-object or a wrong type keeps field.
template <class T>
void JsonRead(const Json& object, std::string_view key, T& field) {
    if (!object.is_object()) return;
    auto it = object.find(key);
    if (it == object.end()) return;
    JsonGet(*it, field);
}

template <class T>
    requires HasFields<T>
Json JsonFromFields(const T& record);

// Converts a value to JSON: records through a ToJson() member, the rest as nlohmann does.
template <class T>
Json JsonFrom(const T& value) {
    using namespace json_detail;
    if constexpr (HasToJsonMember<T>) {
        return value.ToJson();
    } else if constexpr (HasFields<T>) {
        return JsonFromFields(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? JsonFrom(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value) array.push_back(JsonFrom(static_cast<const typename T::value_type&>(item)));
        return array;
    } else if constexpr (IsStringMap<T>::value) {
        Json object = Json::object();
        for (const auto& [k, item] : value) object[k] = JsonFrom(item);
        return object;
    } else {
        return Json(value);
    }
}

// Writes object[key] = value (appended in call order, so records write in declaration order).
template <class T>
void JsonWrite(Json& object, std::string_view key, const T& value) {
    object[std::string(key)] = JsonFrom(value);
}

namespace json_detail {

// Reads the keys a record names; a present key whose value cannot be taken is reported by
// its path ("levelData[2].starCount") and keeps the field's value.
class FieldReader {
public:
    FieldReader(const Json& object, std::vector<std::string>& issues, std::string_view path)
        : object_(object), issues_(issues), path_(path) {}

    template <class F>
    void operator()(std::string_view key, F& field) {
        auto it = object_.find(key);
        if (it == object_.end()) return;
        std::string path = path_;
        if (!path.empty()) path += '.';
        path += key;
        ReadValue(*it, field, path);
    }

    template <class F>
    bool ReadValue(const Json& value, F& out, const std::string& path) {
        if constexpr (HasFields<F>) {
            if (!value.is_object()) return Issue(path);
            FieldReader inner(value, issues_, path);
            F::Fields(out, inner);
            return true;
        } else if constexpr (IsVector<F>::value) {
            if (!value.is_array()) return Issue(path);
            F result;
            result.reserve(value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                typename F::value_type item{};
                if (ReadValue(value[i], item, path + "[" + std::to_string(i) + "]")) result.push_back(std::move(item));
            }
            out = std::move(result);
            return true;
        } else {
            return JsonGet(value, out) || Issue(path);
        }
    }

private:
    bool Issue(const std::string& path) {
        issues_.push_back(path);
        return false;
    }

    const Json& object_;
    std::vector<std::string>& issues_;
    std::string path_;
};

class FieldWriter {
public:
    explicit FieldWriter(Json& object) : object_(object) {}
    template <class F>
    void operator()(std::string_view key, const F& field) {
        JsonWrite(object_, key, field);
    }

private:
    Json& object_;
};

// Writes a record as the same text JsonDump makes of its JSON, without building the tree:
// the save is written after every change, so that path stays fast.
class FieldText {
public:
    FieldText(std::string& out, int level) : out_(out), level_(level) { out_ += '{'; }

    template <class F>
    void operator()(std::string_view key, const F& field) {
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        Pad(level_ + 1);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
        Value(field, level_ + 1);
    }

    void End() {
        if (!first_) {
            out_ += '\n';
            Pad(level_);
        }
        out_ += '}';
    }

    template <class F>
    void Value(const F& value, int level) {
        if constexpr (std::is_same_v<F, bool>) {
            out_ += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<F>) {
            char buffer[24];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            out_.append(buffer, result.ptr);
        } else if constexpr (HasFields<F>) {
            FieldText inner(out_, level);
            F::Fields(value, inner);
            inner.End();
        } else if constexpr (IsOptional<F>::value) {
            if (value)
                Value(*value, level);
            else
                out_ += "null";
        } else if constexpr (IsVector<F>::value) {
            if (value.empty()) {
                out_ += "[]";
                return;
            }
            out_ += "[\n";
            for (size_t i = 0; i < value.size(); ++i) {
                Pad(level + 1);
                Value(static_cast<const typename F::value_type&>(value[i]), level + 1);
                if (i + 1 < value.size()) out_ += ",\n";
            }
            out_ += '\n';
            Pad(level);
            out_ += ']';
        } else {
            static_assert(std::is_same_v<F, std::string> || std::is_floating_point_v<F>,
                          "FieldText writes records, lists, integers, bools, strings and numbers");
            out_ += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }

private:
    void Pad(int level) { out_.append(static_cast<size_t>(level) * 2, ' '); }

    std::string& out_;
    int level_;
    bool first_ = true;
};

}  // namespace json_detail

// Reads every field the record names from object; returns the paths of the present fields
// whose values could not be taken (each keeps its previous value). A non-object reads nothing.
template <class T>
    requires HasFields<T>
std::vector<std::string> JsonReadFields(const Json& object, T& record, std::string_view path) {
    std::vector<std::string> issues;
    if (!object.is_object()) return issues;
    json_detail::FieldReader reader(object, issues, path);
    T::Fields(record, reader);
    return issues;
}

// The record's fields as a JSON object, in the order it names them.
template <class T>
    requires HasFields<T>
Json JsonFromFields(const T& record) {
    Json object = Json::object();
    json_detail::FieldWriter writer(object);
    T::Fields(record, writer);
    return object;
}

// Two-space indented text of a record: the same text JsonDump(JsonFromFields(record)) makes.
template <class T>
    requires HasFields<T>
std::string JsonTextOfFields(const T& record) {
    std::string out;
    json_detail::FieldText text(out, 0);
    T::Fields(record, text);
    text.End();
    return out;
}

}  // namespace engine
