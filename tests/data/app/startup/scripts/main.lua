record("main.lua")
