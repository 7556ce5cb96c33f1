@echo off
rem Start batch of the catalogue for DOS-style command processors. It runs
rem the program, which leaves the launch batch rzp.bat empty on Exit or arms
rem it with the game to start and a line that runs this batch again. rzp.bat
rem is run without CALL, so control passes to it and does not come back:
rem after the game its second line starts this batch, and the catalogue,
rem anew. Without the program an armed rzp.bat would run the game and this
rem batch over and over, so then the batch says so and ends.
if not exist quorvel.exe goto missing
quorvel.exe
if exist rzp.bat rzp.bat
goto end
:missing
echo quorvel.bat: quorvel.exe is not in this directory; stopping.
:end
