// Menu keys 'V' and 'M': the file named by CurrentFile shown one screenful at a time, as it is or
// behind line numbers. The viewer only reads; it writes nothing but the screen.
#pragma once

namespace zorva {

// Shows CurrentFile under a heading, pausing after 20 lines and then after every 22 (ESC at a
// pause stops the showing). The file is read as it is shown, so the first screenful of any file
// appears at once. The key that answers the closing prompt is left in LastKey.
void ShowFileContent(bool with_numbers);

}  // namespace zorva
