#pragma once

// Waits the given number of seconds while the event loop keeps running (socket events and
// the user interface stay live).
void WaitSeconds(int seconds);
// The same for milliseconds, for short pauses between status texts.
void WaitMilliseconds(int milliseconds);
// One turn of a poll loop: lets pending events run, waiting a few milliseconds for more.
void LetEventsRun();
