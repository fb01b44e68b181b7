#pragma once
// The second-stage updater Vantor2: started by the trading client at every
// start, it fetches the server's "update.ini", brings the first-stage
// updater up to date and starts it with "UPDATE" when the server's client
// version is newer. It shows nothing; every step goes to "Update.log".

// Runs the whole pass; 1 when Vantor1 was started or already runs.
int RunSecondStage();
// The program: -1 when another Vantor2 from the same path runs, else 0.
int Vantor2Main();
