// The update check run at start-up.
#ifndef NOMIKU_UPDATE_UPDATE_CHECK_H_
#define NOMIKU_UPDATE_UPDATE_CHECK_H_

#include <string>

namespace nomiku {

// Looks for a newer program or library in `packageFolder` (ends with "\") on the update share;
// when there is one, writes and starts the replacement script and returns true: the program must
// then end at once. False in every other case, also when the check itself fails.
bool CheckAndStartUpdate(const std::u16string& packageFolder, bool restartAfter,
                         bool copyDocuments);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_CHECK_H_
