#pragma once
// Calling callbacks that may be absent (an empty std::function, a null function pointer).
#include <functional>
#include <type_traits>
#include <utility>

#include "core/helpers/IEnumerableExtension.h"

class FuncOrActionOrEventExtension {
public:
    // An action: called with the arguments when present; true when it was called.
    template <class F, class... A>
        requires std::is_void_v<std::invoke_result_t<const F&, A...>>
    static bool InvokeGracefully(const F& callback, A&&... args) {
        if (!CollectionDetail::IsPresent(callback)) return false;
        std::invoke(callback, std::forward<A>(args)...);
        return true;
    }
    // A function with a result: its result, or the result type's default when it is absent.
    template <class F, class... A>
        requires(!std::is_void_v<std::invoke_result_t<const F&, A...>>)
    static std::invoke_result_t<const F&, A...> InvokeGracefully(const F& callback, A&&... args) {
        using R = std::invoke_result_t<const F&, A...>;
        if (!CollectionDetail::IsPresent(callback)) return R{};
        return std::invoke(callback, std::forward<A>(args)...);
    }
};
