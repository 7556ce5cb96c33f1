@echo off
rem Start batch of the catalogue for DOS-style command processors. It runs
rem the program, which leaves the launch batch rzp.bat empty on Exit or arms
rem it with the game to start and a line that runs this batch again. rzp.bat
rem is run without CALL, so control passes to it and does not come back:
rem after the game its second line starts this batch, and the catalogue,
rem anew. The program is named with its extension, so that a missing
rem quorvel.exe cannot make this batch start itself over and over.
quorvel.exe
rzp.bat
