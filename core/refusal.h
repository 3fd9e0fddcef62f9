#pragma once

#include <string>
#include <utility>
#include <variant>

#include "messages.h"

namespace tavolin {

// Why a computation gives no result. The window shows the message as one warning and blanks
// the result labels; the command line prints it and exits with status 3.
enum class RefusalReason {
    AngleOutOfRange,     // the target angle is not within (0°, 90°]
    NegativeFilter,      // an added filter is thinner than nothing
    AngleUndefined,      // the target angle has no cotangent (tan is 0, or not a number)
    TargetAbsorbsAll,    // the target's self-absorption leaves no photon before any filter
    SpectrumNotFinite,   // an exponential grows past double range (the attenuation data)
    NothingTransmitted,  // the filters absorb every photon
    NoAirAbsorption,     // the air coefficients are 0 over the whole spectrum
    ReferenceUnusable,   // the output table's reference filtration gives no usable kerma
    NoAirKerma,          // the spectrum's exposure per photon is 0
    ResultsOutOfRange,   // the scaled results are beyond double range (the message says why)
};

struct Refusal {
    RefusalReason reason;
    Message message;  // the warning the user sees; the window shows its Japanese text
};

// A value, or the refusal that took its place.
template <class T>
class Outcome {
public:
    Outcome(T value) : v_(std::move(value)) {}
    Outcome(Refusal refusal) : v_(std::move(refusal)) {}

    bool Ok() const { return v_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    const T& Value() const { return std::get<0>(v_); }
    T& Value() { return std::get<0>(v_); }
    const Refusal& Refused() const { return std::get<1>(v_); }

private:
    std::variant<T, Refusal> v_;
};

}  // namespace tavolin
