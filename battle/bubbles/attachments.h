#pragma once
// The attachment kinds: the component class each attachment template carries.

#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/cloud_attachment.h"
#include "battle/bubbles/ice_attachment.h"
#include "battle/bubbles/net_attachment.h"
#include "battle/bubbles/random_attachment.h"
#include "battle/bubbles/shell_attachment.h"

namespace Battle::Bubble {

class IceAttachment final : public IceAttachmentBase {};
class CloudAttachment final : public CloudAttachmentBase {};
class NetAttachment final : public NetAttachmentBase {};
class RandomAttachment final : public RandomAttachmentBase {};
// One class serves the open and the closed shell; `type` is the state it starts in.
class ShellAttachment final : public ShellAttachmentBase {};

}  // namespace Battle::Bubble
