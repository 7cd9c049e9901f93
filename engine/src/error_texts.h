// The sentences that name each kind of failure.
#ifndef VEXAL_ENGINE_ERROR_TEXTS_H_
#define VEXAL_ENGINE_ERROR_TEXTS_H_

namespace vexal {

// A static sentence for a VEXAL_ERROR_ kind (or VEXAL_OK): Japanese when the primary language
// of `language_id` is Japanese (0x11, also as part of a full language identifier such as
// 0x0411), English otherwise. A kind without a sentence of its own gives a general one.
const char16_t* ErrorText(int kind, int language_id);

}  // namespace vexal

#endif  // VEXAL_ENGINE_ERROR_TEXTS_H_
