// A reducer for the tests only, so that they can make reduced streams of any data under
// every factor, and the two stages of one for hand-built cases.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace testkit {

constexpr char kDle = '\x90';

// The repeat-coded stream of data under ZIP method 2 to 5: literals, 90 00 for a 90
// byte, 90 V [more length] C for a repeat of earlier bytes (greedy, longest match).
std::string RepeatCode(std::string_view data, int method);

// For each byte, the bytes that follow it in `coded`, most frequent first, at most
// `limit` (0 to 32) of them.
using FollowerSets = std::array<std::string, 256>;
FollowerSets ChooseFollowers(std::string_view coded, size_t limit);

// The follower sets and then every byte of `coded`, each as a follower index where its
// predecessor's set holds it and as eight bits otherwise.
std::string FollowerCode(std::string_view coded, const FollowerSets& sets);

// Both stages: what PKZIP's reduce would store for data, in its own way.
std::string Reduce(std::string_view data, int method, size_t followerLimit);

}  // namespace testkit
