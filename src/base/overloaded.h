// Overloaded: a visitor made of lambdas, one per alternative.
#pragma once

namespace vexa::base {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vexa::base
