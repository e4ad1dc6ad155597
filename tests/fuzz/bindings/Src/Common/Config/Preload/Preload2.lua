local data = {
}
return data
