#pragma once
// JSON helpers over nlohmann's ordered_json for the game's records.
//
// Records read themselves field by field with JsonRead: a missing key or a value of
// the wrong type keeps the field's current (default) value and unknown keys are ignored,
// so old and hand-edited files load. Keys keep insertion order, so a record written with
// JsonWrite in declaration order dumps in that order. 64-bit integers stay exact.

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
// Parses text; on failure logs "[Json] failed to parse <what>: <reason>" and returns nullopt.
std::optional<Json> JsonParse(std::string_view text, std::string_view what);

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

}  // namespace json_detail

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

// Converts a value to JSON: records through a ToJson() member, the rest as nlohmann does.
template <class T>
Json JsonFrom(const T& value) {
    using namespace json_detail;
    if constexpr (HasToJsonMember<T>) {
        return value.ToJson();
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

}  // namespace engine
