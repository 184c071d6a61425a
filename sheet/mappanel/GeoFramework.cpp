/*
 * Keeps one process-wide engine pointer, null until Set; the atomic covers the pointer, not the
 * engine's lifetime.
 */
#include "sheet/mappanel/GeoFramework.h"

#include <atomic>

namespace {
std::atomic<CMapEngine*> g_engine{nullptr};
} // namespace

CGeoFramework::~CGeoFramework() = default;
CMapEngine::~CMapEngine() = default;

CMapEngine* CMapEngine::Get() { return g_engine.load(); }
void CMapEngine::Set(CMapEngine* engine) { g_engine.store(engine); }
