#pragma once
// Told of every announced data handle when it is built (on the building
// thread) and when it is destroyed (on the render thread).
//
// A listener adds itself once it is ready for calls and removes itself before
// it goes; once remove() returns, no call reaches it any more. Calls are made
// under the list's lock: a listener must not wait there for a thread that is
// adding or removing a listener.

class SLMData;

class SLMDataListener {
public:
    virtual ~SLMDataListener() = default;
    virtual void dataCreated(SLMData* handle) = 0;
    virtual void dataDestroyed(SLMData* handle) = 0;

    static void add(SLMDataListener* listener);
    // Removes the first entry equal to `listener`.
    static void remove(SLMDataListener* listener);

private:
    friend class SLMData;
    static void tellCreated(SLMData* handle);
    static void tellDestroyed(SLMData* handle);
};
