#pragma once

// Records: plain structs whose fields are written once, in a TAVU_RECORD line,
// and get both JSON conversions from it.
//
//   struct City { int id = 0; std::string name; std::vector<Level> levels; };
//   TAVU_RECORD(City, id, name, levels)   // same namespace as City, after it
//
// Writing gives an object whose members are the fields under their declared
// names, in declaration order. Reading is lenient and never throws: unknown
// members are ignored; absent members, members of the wrong JSON type and
// numbers out of the field's range leave the field at its default (the value
// of a default-constructed record). A list element of the wrong type is
// dropped. Nested records, std::vector, std::optional (null = empty) and
// std::map<std::string, T> work at any depth. Up to 48 fields per record.
//
//   std::string text = tavu::record::toJsonText(city);
//   std::optional<City> back = tavu::record::fromJsonText<City>(text);
//   nlohmann::json j = city;  City c = j.get<City>();   // also lenient

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavu::record {

template <typename J>
concept JsonValue = std::is_same_v<J, nlohmann::json> || std::is_same_v<J, nlohmann::ordered_json>;

// True for the types declared with TAVU_RECORD.
template <typename T>
concept Record = requires(const T* r) {
    tavu_is_record(r);
};

namespace detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <typename T, typename J>
bool readInteger(const J& j, T& out) {
    using Limits = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
        const auto value = j.template get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(Limits::max()))
            return false;
        out = static_cast<T>(value);
        return true;
    }
    if (j.is_number_integer()) {
        const auto value = j.template get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (value < 0 || static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max()))
                return false;
        } else {
            if (value < static_cast<std::int64_t>(Limits::min()) ||
                value > static_cast<std::int64_t>(Limits::max()))
                return false;
        }
        out = static_cast<T>(value);
        return true;
    }
    if (j.is_number_float()) {
        // A whole number written with a fraction part (3.0) is accepted.
        const double value = j.template get<double>();
        // Limits::max() + 1 is a power of two, so it converts to double exactly.
        const double upper = 2.0 * static_cast<double>(Limits::max() / 2 + 1);
        if (!std::isfinite(value) || value != std::trunc(value))
            return false;
        if (value < static_cast<double>(Limits::min()) || value >= upper)
            return false;
        out = static_cast<T>(value);
        return true;
    }
    return false;
}

}  // namespace detail

// Reads `j` into `out` when `j` has the right JSON type for T; returns whether
// it did. On false `out` is left as it was.
template <typename T, JsonValue J>
bool readValue(const J& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            return false;
        out = j.template get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!detail::readInteger(j, raw))
            return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return detail::readInteger(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number())
            return false;
        out = j.template get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            return false;
        out = j.template get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
        out = j;
        return true;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!readValue(j, value))
            return false;
        out = std::move(value);
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array())
            return false;
        T list;
        for (const auto& element : j) {
            typename T::value_type value{};
            if (readValue(element, value))
                list.push_back(std::move(value));
        }
        out = std::move(list);
        return true;
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object())
            return false;
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type value{};
            if (readValue(it.value(), value))
                map.emplace(it.key(), std::move(value));
        }
        out = std::move(map);
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object())
            return false;
        from_json(j, out);
        return true;
    } else {
        // Any other type with its own nlohmann conversion.
        try {
            out = j.template get<T>();
            return true;
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    }
}

template <typename T, JsonValue J>
void readMember(const J& object, const char* name, T& field) {
    const auto it = object.find(name);
    if (it != object.end())
        readValue(*it, field);
}

template <typename T, JsonValue J>
void writeMember(J& object, const char* name, const T& field) {
    if constexpr (detail::IsOptional<T>::value) {
        if (field)
            object[name] = *field;
        else
            object[name] = nullptr;
    } else {
        object[name] = field;
    }
}

// The record as JSON text, members in declaration order. Strings that are not
// valid UTF-8 have their bad bytes replaced rather than failing.
template <Record T>
std::string toJsonText(const T& record) {
    nlohmann::ordered_json j = record;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The record read from JSON text; none when the text is not JSON or is not an
// object (`error`, when given, then says why; it stays empty for a JSON null,
// which is how an empty record is written). Never throws.
template <Record T>
std::optional<T> fromJsonText(std::string_view text, std::string* error = nullptr) {
    const auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        if (error)
            *error = "not valid JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        if (error && !j.is_null())
            *error = "not a JSON object";
        return std::nullopt;
    }
    T record{};
    from_json(j, record);
    return record;
}

// The record read from a parsed value; a value that is not an object gives none.
template <Record T, JsonValue J>
std::optional<T> fromJson(const J& j) {
    if (!j.is_object())
        return std::nullopt;
    T record{};
    from_json(j, record);
    return record;
}

}  // namespace tavu::record

#define TAVU_RECORD_EXPAND(x) x
#define TAVU_RECORD_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, \
                         _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34,  \
                         _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, NAME, ...) \
    NAME
#define TAVU_RECORD_FOR_EACH(what, ...)                                                           \
    TAVU_RECORD_EXPAND(TAVU_RECORD_PICK(                                                          \
        __VA_ARGS__, TAVU_RECORD_FE48, TAVU_RECORD_FE47, TAVU_RECORD_FE46, TAVU_RECORD_FE45,      \
        TAVU_RECORD_FE44, TAVU_RECORD_FE43, TAVU_RECORD_FE42, TAVU_RECORD_FE41, TAVU_RECORD_FE40, \
        TAVU_RECORD_FE39, TAVU_RECORD_FE38, TAVU_RECORD_FE37, TAVU_RECORD_FE36, TAVU_RECORD_FE35, \
        TAVU_RECORD_FE34, TAVU_RECORD_FE33, TAVU_RECORD_FE32, TAVU_RECORD_FE31, TAVU_RECORD_FE30, \
        TAVU_RECORD_FE29, TAVU_RECORD_FE28, TAVU_RECORD_FE27, TAVU_RECORD_FE26, TAVU_RECORD_FE25, \
        TAVU_RECORD_FE24, TAVU_RECORD_FE23, TAVU_RECORD_FE22, TAVU_RECORD_FE21, TAVU_RECORD_FE20, \
        TAVU_RECORD_FE19, TAVU_RECORD_FE18, TAVU_RECORD_FE17, TAVU_RECORD_FE16, TAVU_RECORD_FE15, \
        TAVU_RECORD_FE14, TAVU_RECORD_FE13, TAVU_RECORD_FE12, TAVU_RECORD_FE11, TAVU_RECORD_FE10, \
        TAVU_RECORD_FE9, TAVU_RECORD_FE8, TAVU_RECORD_FE7, TAVU_RECORD_FE6, TAVU_RECORD_FE5,      \
        TAVU_RECORD_FE4, TAVU_RECORD_FE3, TAVU_RECORD_FE2, TAVU_RECORD_FE1)(what, __VA_ARGS__))
#define TAVU_RECORD_FE1(what, x) what(x)
#define TAVU_RECORD_FE2(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE1(what, __VA_ARGS__))
#define TAVU_RECORD_FE3(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE2(what, __VA_ARGS__))
#define TAVU_RECORD_FE4(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE3(what, __VA_ARGS__))
#define TAVU_RECORD_FE5(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE4(what, __VA_ARGS__))
#define TAVU_RECORD_FE6(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE5(what, __VA_ARGS__))
#define TAVU_RECORD_FE7(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE6(what, __VA_ARGS__))
#define TAVU_RECORD_FE8(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE7(what, __VA_ARGS__))
#define TAVU_RECORD_FE9(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE8(what, __VA_ARGS__))
#define TAVU_RECORD_FE10(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE9(what, __VA_ARGS__))
#define TAVU_RECORD_FE11(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE10(what, __VA_ARGS__))
#define TAVU_RECORD_FE12(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE11(what, __VA_ARGS__))
#define TAVU_RECORD_FE13(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE12(what, __VA_ARGS__))
#define TAVU_RECORD_FE14(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE13(what, __VA_ARGS__))
#define TAVU_RECORD_FE15(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE14(what, __VA_ARGS__))
#define TAVU_RECORD_FE16(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE15(what, __VA_ARGS__))
#define TAVU_RECORD_FE17(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE16(what, __VA_ARGS__))
#define TAVU_RECORD_FE18(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE17(what, __VA_ARGS__))
#define TAVU_RECORD_FE19(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE18(what, __VA_ARGS__))
#define TAVU_RECORD_FE20(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE19(what, __VA_ARGS__))
#define TAVU_RECORD_FE21(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE20(what, __VA_ARGS__))
#define TAVU_RECORD_FE22(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE21(what, __VA_ARGS__))
#define TAVU_RECORD_FE23(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE22(what, __VA_ARGS__))
#define TAVU_RECORD_FE24(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE23(what, __VA_ARGS__))
#define TAVU_RECORD_FE25(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE24(what, __VA_ARGS__))
#define TAVU_RECORD_FE26(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE25(what, __VA_ARGS__))
#define TAVU_RECORD_FE27(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE26(what, __VA_ARGS__))
#define TAVU_RECORD_FE28(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE27(what, __VA_ARGS__))
#define TAVU_RECORD_FE29(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE28(what, __VA_ARGS__))
#define TAVU_RECORD_FE30(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE29(what, __VA_ARGS__))
#define TAVU_RECORD_FE31(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE30(what, __VA_ARGS__))
#define TAVU_RECORD_FE32(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE31(what, __VA_ARGS__))
#define TAVU_RECORD_FE33(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE32(what, __VA_ARGS__))
#define TAVU_RECORD_FE34(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE33(what, __VA_ARGS__))
#define TAVU_RECORD_FE35(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE34(what, __VA_ARGS__))
#define TAVU_RECORD_FE36(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE35(what, __VA_ARGS__))
#define TAVU_RECORD_FE37(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE36(what, __VA_ARGS__))
#define TAVU_RECORD_FE38(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE37(what, __VA_ARGS__))
#define TAVU_RECORD_FE39(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE38(what, __VA_ARGS__))
#define TAVU_RECORD_FE40(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE39(what, __VA_ARGS__))
#define TAVU_RECORD_FE41(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE40(what, __VA_ARGS__))
#define TAVU_RECORD_FE42(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE41(what, __VA_ARGS__))
#define TAVU_RECORD_FE43(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE42(what, __VA_ARGS__))
#define TAVU_RECORD_FE44(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE43(what, __VA_ARGS__))
#define TAVU_RECORD_FE45(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE44(what, __VA_ARGS__))
#define TAVU_RECORD_FE46(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE45(what, __VA_ARGS__))
#define TAVU_RECORD_FE47(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE46(what, __VA_ARGS__))
#define TAVU_RECORD_FE48(what, x, ...) what(x) TAVU_RECORD_EXPAND(TAVU_RECORD_FE47(what, __VA_ARGS__))

#define TAVU_RECORD_WRITE_FIELD(field) ::tavu::record::writeMember(j, #field, record.field);
#define TAVU_RECORD_READ_FIELD(field) ::tavu::record::readMember(j, #field, record.field);

// Declares `Type` a record with the listed fields. Use at namespace scope, in
// the namespace of `Type`.
#define TAVU_RECORD(Type, ...)                                           \
    [[maybe_unused]] inline constexpr bool tavu_is_record(const Type*) { \
        return true;                                                     \
    }                                                                    \
    template <::tavu::record::JsonValue J>                               \
    void to_json(J& j, const Type& record) {                             \
        j = J::object();                                                 \
        TAVU_RECORD_FOR_EACH(TAVU_RECORD_WRITE_FIELD, __VA_ARGS__)       \
    }                                                                    \
    template <::tavu::record::JsonValue J>                               \
    void from_json(const J& j, Type& record) {                           \
        record = Type{};                                                 \
        if (!j.is_object())                                              \
            return;                                                      \
        TAVU_RECORD_FOR_EACH(TAVU_RECORD_READ_FIELD, __VA_ARGS__)        \
    }
