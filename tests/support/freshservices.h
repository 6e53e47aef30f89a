#pragma once
// Fresh process-wide services for each test function: Renew() in init() makes them current, End() in
// cleanup() (or the next Renew()) ends them, so nothing one test left behind reaches the next. They keep the
// program folder of the services before them (the one the test program set up, where the data files lie).
// TRoot: TServices for the lower folders, TRuntimeServices (the whole root) for the runtime and above.
#include "core/services.h"

#include <memory>

template <class TRoot = TServices>
class TFreshServices
{
public:
    void Renew()
    {
        const QString programFolder = Services().ProgramFolder;
        m_root.reset();
        m_root = std::make_unique<TRoot>();
        if (!programFolder.isEmpty())
            Services().ProgramFolder = programFolder;
    }
    void End() { m_root.reset(); }
    TRoot &Root() { return *m_root; }

private:
    std::unique_ptr<TRoot> m_root;
};
