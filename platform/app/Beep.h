#pragma once

namespace tapp {

// The system beep. Every refusal sound of the module goes through here so a
// test can count beeps instead of listening for them.
void beep();
int beepCount();
void resetBeepCount();

} // namespace tapp
