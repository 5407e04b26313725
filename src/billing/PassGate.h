#pragma once

namespace billing {

// A window's pass runs on the stack below the window's own events (it yields to the event
// loop between rows), so a timer tick, a click or a close can arrive in the middle of it.
// The gate lets one pass run at a time and holds a close back until the pass has ended.
class PassGate {
public:
    bool running() const { return m_running; }
    bool stopRequested() const { return m_stopRequested; }
    void requestStop() { m_stopRequested = true; }
    void clearStop() { m_stopRequested = false; }

    // False when a pass is already running.
    bool enter()
    {
        if (m_running)
            return false;
        m_running = true;
        return true;
    }

    // True when a close was held back during the pass and should be carried out now.
    bool leave()
    {
        m_running = false;
        return m_closePending;
    }

    // True when the close must wait: the running pass is asked to stop and the close follows it.
    bool holdClose()
    {
        if (!m_running)
            return false;
        m_stopRequested = true;
        m_closePending = true;
        return true;
    }

private:
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closePending = false;
};

} // namespace billing
