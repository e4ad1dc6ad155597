local data = {
    "Assets/\000",
}
return data
