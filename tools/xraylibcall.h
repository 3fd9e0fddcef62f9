#pragma once

#include <xraylib.h>

#include <stdexcept>
#include <string>

namespace tavolin {

// Calls an xraylib C function that reports failures through a trailing
// xrl_error** and turns a failure into an exception, so that a refused
// energy or shell can never slip into the data file as a silent 0.
template <typename Function, typename... Args>
double xraylibCall(const char* name, Function function, Args... args)
{
    xrl_error* error = nullptr;
    const double value = function(args..., &error);
    if (error != nullptr) {
        std::string message = std::string(name) + ": " + error->message;
        xrl_error_free(error);
        throw std::runtime_error(message);
    }
    return value;
}

// Same, but for look-ups where "no such shell/line for this element" is an
// expected answer (light elements have no K lines of some kinds, H has no
// fluorescence yield): returns false instead of throwing.
template <typename Function, typename... Args>
bool xraylibTry(double& value, Function function, Args... args)
{
    xrl_error* error = nullptr;
    value = function(args..., &error);
    if (error != nullptr) {
        xrl_error_free(error);
        value = 0.0;
        return false;
    }
    return true;
}

}
