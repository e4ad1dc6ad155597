#pragma once
// Hands an outcome to a main-thread answer after its latency: the vendor thread waits, then
// the answer runs in the loop's posted-call phase. Silence answers never.
#include <functional>

#include "platform/engine/Loop.h"
#include "platform/sdks/Outcome.h"

namespace Engine::Sdks {

template <class A>
void AnswerOnMain(const Outcome& outcome, A answer) {
    if (outcome.kind == OutcomeKind::Silence) return;
    VendorThread::After(outcome.latency, [outcome, answer = std::move(answer)]() mutable {
        Loop::Post([outcome, answer = std::move(answer)] { answer(outcome); });
    });
}

}  // namespace Engine::Sdks
