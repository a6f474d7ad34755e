#pragma once

// The hourglass for the length of an operation: shown while this guard
// lives, restored when it goes out of scope, also through an exception.
// Guards nest.
class HourglassCursor
{
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};
