// Static data of an overlay. On the console an overlay's static data lives in
// its file and its zero area, so every load of the overlay starts it afresh
// (its static constructors run again). The overlays' code is resident here;
// their static data registers here instead and is restarted, in the order it
// registered, each time its overlay's file is loaded.
#pragma once

enum eOverlay {
    eOVERLAY_FE = 0,     // "FEOVR.BIN", slot 1
    eOVERLAY_GAME = 1,   // "GAMEOVR.BIN", slot 1
    eOVERLAY_NET = 2,    // "NETOVR.BIN", slot 2
    eOVERLAY_ALONE = 3,  // "ALONEOVR.BIN", slot 2
    eOVERLAY_COUNT = 4,
};

// One piece of an overlay's static data. Registration happens during static
// construction; the list heads are zero before any constructor runs.
class tOverlayStaticData {
public:
    explicit tOverlayStaticData(eOverlay overlay);
    virtual ~tOverlayStaticData();
    tOverlayStaticData(const tOverlayStaticData&) = delete;
    tOverlayStaticData& operator=(const tOverlayStaticData&) = delete;

    // Gives the data its value as of a fresh load.
    virtual void Restart() = 0;

    tOverlayStaticData* mNext = nullptr;
    eOverlay mOverlay;
};

// A variable of an overlay's static data: it holds its initial value again
// every time the overlay is loaded.
template <class T>
class tOverlayStatic : public tOverlayStaticData {
public:
    tOverlayStatic(eOverlay overlay, const T& initial = T())
        : tOverlayStaticData(overlay), mInitial(initial), mValue(initial)
    {
    }
    void Restart() override { mValue = mInitial; }

    T& Get() { return mValue; }
    const T& Get() const { return mValue; }
    operator T&() { return mValue; }
    operator const T&() const { return mValue; }
    tOverlayStatic& operator=(const T& value)
    {
        mValue = value;
        return *this;
    }

private:
    T mInitial;
    T mValue;
};

// A function run like one of the overlay's static constructors on every load.
class tOverlayConstructor : public tOverlayStaticData {
public:
    tOverlayConstructor(eOverlay overlay, void (*function)()) : tOverlayStaticData(overlay), mFunction(function) {}
    void Restart() override
    {
        if (mFunction)
            mFunction();
    }

private:
    void (*mFunction)();
};

// Restarts every piece of static data of the overlay, in registration order.
void RunOverlayConstructors(eOverlay overlay);
