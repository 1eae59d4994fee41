#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tvq {

// A message text that a fallible step returns instead of its value; converts to any Result
// whose error is a Failure.
struct Failure {
    std::string message;
};

// The outcome of a fallible step: its value, or why it failed. The error is the message text
// shown to the user (Failure) unless a step says more: a step whose caller must tell failures
// apart carries a richer error E with a `message()` (the exports' ExportError, whose kind
// decides e.g. whether a cancel is reported as one).
//
//   Result<DecodedImage> image = png_load(f);
//   if (!image) return image.failure();   // hands the error on, to a Result of any value
//   use(*image);
template <typename T, typename E = Failure>
class [[nodiscard]] Result {
  public:
    using Error = E;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The error itself.
    const E& failure() const { return std::get<1>(state_); }
    // The error's message text.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Failure>) {
            return (std::get<1>(state_).message);  // a reference to the stored text
        } else {
            return std::get<1>(state_).message();
        }
    }

  private:
    std::variant<T, E> state_;
};

// A step that yields nothing but may fail.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() {
    return Status(Unit{});
}

}  // namespace tvq
