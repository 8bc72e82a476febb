#pragma once
// Shared by the panel benchmarks: a panel created hidden over the 800 x 347 movie area, as the main window
// creates it at start-up, and the measure of opening it (the show, the first paint of its whole tree and the
// composition of the screen, as a user's tap on an opener would cost it).

#include "platform/host/Compositor.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"
#include "toolkit/CEkFrameWnd.h"

#include <benchmark/benchmark.h>

#include <memory>

template <class Panel>
Panel& HiddenPanel() {
  static std::unique_ptr<Panel> panel = [] {
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    auto p = std::make_unique<Panel>();
    p->CreateFrame(nullptr, nullptr);
    p->Place(RECT{0, 60, 800, 407}, 0, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    return p;
  }();
  return *panel;
}

inline void MeasurePanelOpening(benchmark::State& state, CEkFrameWnd& panel) {
  for (auto _ : state) {
    panel.Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    state.PauseTiming();
    panel.Show(FALSE, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    state.ResumeTiming();
  }
}
