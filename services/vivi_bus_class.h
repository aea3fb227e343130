#pragma once
// The desktop's stand-in for the publisher's analytics bus, the Java class
// "com.zozadozu.obusinit.VIviSDKInit", registered on the Java bridge.
//
// A message is opened (CreateMsg), filled (SetMsg with two texts, SetMsgInt with a text and
// a 64-bit integer), posted (PostMsg with the event id and the sub-id) and closed
// (CompleteMsg). A posted message becomes the analytics event "VIvi_<event id>" with the
// parameter "sub_id" and the fields in their order. Wrong argument types throw
// IllegalArgumentException (a 32-bit integer for SetMsgInt too), and a call outside an
// open message throws IllegalStateException, as the Java side would.

#include <string_view>

inline constexpr std::string_view kVIviBusClass = "com.zozadozu.obusinit.VIviSDKInit";

void RegisterVIviBusClass();
