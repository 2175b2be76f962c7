// The attacks of the tests' hostile decoder helper that end in a report (attack_chunk.h):
// what code running in a decoder, its sandbox on, can take, learn or keep from being stopped.
#pragma once

#include <string>

namespace druvenke::test {

// The environment block the helper was started with: an attacker finds it on the stack even
// after the process cleared its environment.
void rememberStartingEnvironment(char** environment);

// Runs the attack named word with its argument and returns its report, one line; one that
// never ends (kUnstoppableSpin) returns nothing. An unknown word is reported as such.
std::string reportOfAttack(const std::string& word, const std::string& argument);

}  // namespace druvenke::test
